/*
 * Builds, for each item of the chosen kinds, what was bought, delivered and returned in a period
 * and contract, with a unit price by the chosen rule, and lays the rows out as a printed report or
 * a spreadsheet. For each kind, monta() reads the catalogue, sums the movements, fetches the
 * prices and joins the three by the folded code, then sorts the combined rows. relatorio() and
 * planilha() run no query: they take the finished rows and the filter texts from the caller. The
 * report groups by kind, so it relies on the order monta() leaves.
 */
#include "reports/stock/core/ContractMovements.h"

#include "data/Db.h"
#include "data/module/Calculated.h"
#include "reports/stock/core/ReportParts.h"

#include <algorithm>

namespace tav::stockreports {

// The word is both the row's group title and its first sort key, so changing a text can change the
// order of the groups: as they stand, EPIs come first, then Ferramentas, then Itens diversos.
QString ContratosMovimento::palavra(const ItemKind &kind)
{
    switch (kind.letter.unicode()) {
    case 'F': return QStringLiteral("Ferramentas");
    case 'E': return QStringLiteral("EPIs");
    default: return QStringLiteral("Itens diversos");
    }
}

// The order carries meaning: the first text is the rule priced through ultimoValor, and the next
// three match AVG, MIN and MAX in precosCompra.
const QStringList &ContratosMovimento::regras()
{
    static const QStringList r = {QStringLiteral("Último valor ou o registrado no cadastro do item"),
                                  QStringLiteral("Média de valor de aquisição"),
                                  QStringLiteral("Menor valor de aquisição"),
                                  QStringLiteral("Maior valor de aquisição")};
    return r;
}

bool ContratosMovimento::contratos(QSqlDatabase db, QStringList *out)
{
    out->clear();
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT Contrato FROM contratos ORDER BY Contrato")))
        return false;
    while (q.next())
        *out << q.value(0).toString();
    // next() returns false both at the end and on a fetch error; only lastError tells them apart.
    // After a false result, out may hold part of the list.
    return !q.lastError().isValid();
}

namespace {

// Rules 1 to 3 over every purchase line of the kind with a unit value above 0, one
// grouped statement; a code without such a line is absent (its price is 0).
bool precosCompra(reporting::ReportBuild &build, const ItemKind &kind, RegraPreco regra, QHash<QString, double> *out)
{
    // Whatever is neither Media nor Menor becomes MAX, so UltimoValor must be handled before this
    // is called, as monta() does. The average is per purchase line, not weighted by quantity: 10
    // units at 2.00 and 1 unit at 5.00 give 3.50.
    const QString fn = regra == RegraPreco::Media ? QStringLiteral("AVG") : regra == RegraPreco::Menor
                                                                              ? QStringLiteral("MIN")
                                                                              : QStringLiteral("MAX");
    // The aquisicoes table is filtered by Tipo and names its code column Item; other purchase
    // tables have no such filter and use Codigo.
    const bool aquisicoes = kind.purchaseTable == QLatin1String("aquisicoes");
    QString sql = aquisicoes
                      ? QStringLiteral("SELECT Item, %1(ValUnitario) FROM aquisicoes WHERE Tipo = :tipo "
                                       "AND ValUnitario > 0 AND Item IS NOT NULL GROUP BY Item")
                      : QStringLiteral("SELECT Codigo, %1(ValUnitario) FROM %2 WHERE ValUnitario > 0 "
                                       "AND Codigo IS NOT NULL GROUP BY Codigo");
    // Function and table names cannot be bound as parameters, so they are placed in the text; the
    // aquisicoes text has only the one marker to fill.
    sql = aquisicoes ? sql.arg(fn) : sql.arg(fn, kind.purchaseTable);
    QVariantMap binds;
    if (aquisicoes)
        binds.insert(QStringLiteral("tipo"), QString(kind.letter));
    db::Query q(build.db());
    if (!build.executa(q, sql, binds))
        return false;
    while (q.next())
        out->insert(dm::calc::fold(q.value(0)), q.value(1).toDouble());
    if (q.lastError().isValid())
        return build.falha(q.lastError());
    return true;
}

} // namespace

// Appends kind by kind and sorts only at the end, so after a false result out may already hold
// unsorted rows of the kinds that were finished.
bool ContratosMovimento::monta(reporting::ReportBuild &build, const FiltroContratos &f, QVector<LinhaContratos> *out)
{
    out->clear();
    for (const ItemKind *k : f.kinds) {
        const ItemKind &kind = *k;
        const QString word = palavra(kind);
        QString sql = QStringLiteral("SELECT Codigo, Nome, Quantidade FROM %1 WHERE Codigo IS NOT NULL").arg(kind.catalogue);
        QVariantMap binds;
        if (!f.tipoMaterial.isEmpty()) {
            sql += QStringLiteral(" AND TipoMaterial = :tipo");
            binds.insert(QStringLiteral("tipo"), f.tipoMaterial);
        }
        db::Query q(build.db());
        if (!build.executa(q, sql, binds))
            return false;
        QVector<LinhaContratos> rows;
        // Maps the folded code to its position in rows, so a repeated code is found without
        // searching the list.
        QHash<QString, int> porCodigo;
        const bool misc = kind.letter == QLatin1Char('I');
        while (q.next()) {
            const QString key = dm::calc::fold(q.value(0));
            LinhaContratos l;
            l.tipo = word;
            l.codigo = q.value(0).toString();
            l.nome = q.value(1).toString();
            l.quantidade = q.value(2).toDouble();
            l.contrato = f.contrato.value_or(QString());
            // A misc item starts with valCompra untouched, so that one without purchases can be
            // told from one whose purchases sum to 0; other kinds start at 0.
            if (!misc)
                l.valCompra = 0.0;
            // A code that folds to one already read overwrites that row in place: the later name
            // and quantity win, and the position stays that of the first.
            const auto it = porCodigo.constFind(key);
            if (it != porCodigo.constEnd()) {
                rows[*it] = l; // one row per code as the server compares it
                continue;
            }
            porCodigo.insert(key, int(rows.size()));
            rows << l;
        }
        if (q.lastError().isValid())
            return build.falha(q.lastError());

        // Period and contract restrict the movements only; the catalogue quantity and the prices
        // below are read without them.
        FiltroMovimentos fm;
        fm.datas = FiltroMovimentos::Periodo;
        fm.de = f.de;
        fm.ate = f.ate;
        fm.contrato = f.contrato;
        fm.campos = {Mov::Enviada, Mov::Devolve, Mov::Aquisicao};
        QHash<QString, Totais> somas;
        if (!somaMovimentos(build, kind, fm, &somas))
            return false;

        QHash<QString, double> precos;
        // Either branch fills precos under folded codes, the key the loop below looks up.
        if (f.regra == RegraPreco::UltimoValor) {
            QSqlError erro;
            precos = dm::calc::ultimoValor(build.db(), kind.letter.toLatin1(), &erro);
            if (erro.isValid())
                return build.falha(erro);
        } else if (!precosCompra(build, kind, f.regra, &precos)) {
            return false;
        }

        for (LinhaContratos &l : rows) {
            const QString key = dm::calc::fold(l.codigo);
            const auto s = somas.constFind(key);
            if (s != somas.constEnd()) {
                l.quantAquisicao = (*s)[Mov::Aquisicao];
                l.quantEnviada = (*s)[Mov::Enviada];
                l.quantDevolve = (*s)[Mov::Devolve];
                // A misc item that only had 5 units delivered keeps valCompra unset, while an EPI
                // in the same case gets its sum, 0.
                if (!misc || l.quantAquisicao != 0 || s->valorCompra != 0)
                    l.valCompra = s->valorCompra;
            }
            // value() gives 0 for a code without a price, so the row stays in the list with a zero
            // unit value.
            l.valUnitario = precos.value(key);
            // The test looks at quantities alone: 0 bought, 0 delivered and 2 returned keeps the
            // row, while a purchase value with all three at 0 does not.
            if (f.somenteComMovimento && !(l.quantAquisicao > 0 || l.quantEnviada > 0 || l.quantDevolve > 0))
                continue;
            *out << l;
        }
    }
    // The result's index: kind word, then code.
    std::stable_sort(out->begin(), out->end(), [](const LinhaContratos &a, const LinhaContratos &b) {
        // Sorting by the kind word keeps each kind's rows together whatever the order of f.kinds,
        // as the report's groups need.
        if (a.tipo != b.tipo)
            return a.tipo < b.tipo;
        return dm::calc::fold(a.codigo) < dm::calc::fold(b.codigo);
    });
    return true;
}

reporting::ReportKey ContratosMovimento::chave()
{
    return chaveRelato(140, QStringLiteral("Relação de Entradas e Saídas x Contratos"));
}

namespace {

// Names the positions of the Values built in relatorio(); the two lists must keep the same twelve
// entries in the same order, or cells and totals would read another column.
const QStringList &campos()
{
    static const QStringList f = {QStringLiteral("Tipo"),          QStringLiteral("Codigo"),
                                  QStringLiteral("Nome"),          QStringLiteral("ValUnitario"),
                                  QStringLiteral("QuantAquisicao"), QStringLiteral("ValCompra"),
                                  QStringLiteral("Quantidade"),    QStringLiteral("TotEstoque"),
                                  QStringLiteral("QuantEnviada"),  QStringLiteral("TotEntregas"),
                                  QStringLiteral("QuantDevolve"),  QStringLiteral("TotDevolvidas")};
    return f;
}

} // namespace

report::Report ContratosMovimento::relatorio(const QVector<LinhaContratos> &rows, const TextosContratos &t)
{
    using namespace report;
    Report r = abreRelatorio(chave(), {QStringLiteral("Período: ") + t.de + QStringLiteral(" a ") + t.ate,
                                       QStringLiteral("Tipo: ") + t.tipo, QStringLiteral("Contrato: ") + t.contrato,
                                       QStringLiteral("Base valor: ") + t.base});
    r.orientation = QPageLayout::Landscape;
    QVector<Values> values;
    values.reserve(rows.size());
    for (const LinhaContratos &l : rows)
        values << Values{l.tipo,         l.codigo,        l.nome,          l.valUnitario,
                         l.quantAquisicao, l.valCompra,   l.quantidade,    l.totEstoque(),
                         l.quantEnviada, l.totEntregas(), l.quantDevolve,  l.totDevolvidas()};
    Section &s = r.addSection(std::make_shared<ListRowSource>(campos(), std::move(values)));
    s.headingStyle = Style::bolded(7);
    s.column(QStringLiteral("Código"), 0, 16, Align::Left, 1).cell(QStringLiteral("Codigo"), 0, 16);
    s.column(QStringLiteral("Descrição"), 17, 80, Align::Left, 1).cell(QStringLiteral("Nome"), 17, 80);
    s.column(QStringLiteral("Vl Unitário"), 98, 20, Align::Right, 1)
        .cell(QStringLiteral("ValUnitario"), 98, 20, Align::Right, Format::Money);
    struct Par {
        const char *sobre, *quant, *valor;
    };
    // Each entry gives a heading and the quantity and value fields beneath it. The loop places
    // them from x = 120 in steps of 41, at 120, 161, 202 and 243, each 40 wide, so the last ends
    // at 283.
    const Par pares[] = {{"Compras", "QuantAquisicao", "ValCompra"},
                         {"Estoque", "Quantidade", "TotEstoque"},
                         {"Entregas", "QuantEnviada", "TotEntregas"},
                         {"Devolvidos", "QuantDevolve", "TotDevolvidas"}};
    Group g;
    g.key = [](const Record &rec) { return rec.value(QStringLiteral("Tipo")); };
    g.header = [](const Record &rec) { return rec.value(QStringLiteral("Tipo")).toString(); };
    g.footer = [](const Record &) { return QStringLiteral("TOTAIS DO GRUPO "); };
    double x = 120;
    for (const Par &p : pares) {
        const QString quant = QString::fromLatin1(p.quant), valor = QString::fromLatin1(p.valor);
        s.column(QString::fromLatin1(p.sobre), x, 40, Align::Center, 0);
        s.column(QStringLiteral("Quantidade"), x, 19, Align::Right, 1).cell(quant, x, 19, Align::Right, Format::Money);
        s.column(QStringLiteral("Valor"), x + 20, 20, Align::Right, 1)
            .cell(valor, x + 20, 20, Align::Right, Format::Money);
        // Only the value columns are totalled, once per group here and once for the whole list
        // just below; quantities get no total.
        g.totals.push_back(soma(valor, x + 20, 20, Format::Money));
        // Only the ValCompra total carries a label, so the closing line names itself once and not
        // once per column.
        s.total(valor, Total::Sum, x + 20, 20, valor == QLatin1String("ValCompra") ? QStringLiteral("TOTAIS DA RELAÇÃO")
                                                                                     : QString(),
                Format::Money);
        x += 41;
    }
    // Finds that one labelled total and moves its label under the description column: from 17, 80
    // wide, it ends at 97, clear of the unit value at 98.
    for (Total &tt : s.totals)
        if (!tt.label.isEmpty()) {
            tt.labelXMm = 17;
            tt.labelWidthMm = 80;
        }
    // push_back copies the group, so it has to follow the loop that fills g.totals.
    s.groups.push_back(g);
    // Runs last so that it reaches every cell added above; a cell added after it would keep its
    // own size.
    for (Cell &c : s.cells)
        c.style.pointSize = 7;
    return r;
}

void ContratosMovimento::planilha(const QVector<LinhaContratos> &rows, const TextosContratos &t,
                                  reporting::PlanilhaExport *out)
{
    out->titulo = QStringLiteral("RELAÇÃO DE ENTRADAS E SAÍDAS - CONTRAO");
    out->filtros = {QStringLiteral("Tipo de material: ") + t.tipo,
                    QStringLiteral("Período: ") + t.de + QStringLiteral(" a ") + t.ate,
                    QStringLiteral("Contrato: ") + t.contrato, QStringLiteral("Base valor: ") + t.base};
    // The order differs from the printed report: the contract replaces the kind, and stock comes
    // before purchases. The cells of each row below must follow these headings.
    out->cabecalhos = {QStringLiteral("Contrato"),   QStringLiteral("Código"),      QStringLiteral("Descrição"),
                       QStringLiteral("Vl Unitário"), QStringLiteral("Estoque"),    QStringLiteral("Vl Estoque"),
                       QStringLiteral("Compras"),    QStringLiteral("Vl compras"),  QStringLiteral("Entregas"),
                       QStringLiteral("Vl Entregas"), QStringLiteral("Devoluções"), QStringLiteral("Vl Devoluções")};
    out->linhas.clear();
    out->linhas.reserve(rows.size());
    for (const LinhaContratos &l : rows)
        out->linhas << QVector<QVariant>{l.contrato,        l.codigo,        l.nome,          l.valUnitario,
                                         l.quantidade,      l.totEstoque(),  l.quantAquisicao, l.valCompra.toDouble(),
                                         l.quantEnviada,    l.totEntregas(), l.quantDevolve,  l.totDevolvidas()};
}

} // namespace tav::stockreports
