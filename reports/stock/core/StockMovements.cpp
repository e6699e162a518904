/*
 * Turns movement sums into one balance line per item code and lays those lines out as a landscape
 * report or a workbook. monta runs the item, price and movement reads in turn on the caller's
 * build, matches them in memory by folded code, and fills the output only once all have succeeded.
 * somenteIncompativeis and ordenaPorNome then work in place on that output; the first needs the
 * differences monta computes on request. relatorio and planilha read the finished lines without
 * changing them.
 */
#include "reports/stock/core/StockMovements.h"

#include "data/module/Calculated.h"
#include "reports/stock/core/ReportParts.h"

#include <algorithm>

namespace tav::stockreports {

// Each source enters with a fixed sign: purchases, extras and the two kinds of return add, the
// rest subtract. With 10 in Aquisicao, 4 in Enviada, 1 in Devolve and 2 in Irrecuperavel the
// result is 10 - 4 + 1 - 2 = 5. It may fall below 0.
double EntradasSaidas::saldo(const Totais &t)
{
    return t[Mov::Aquisicao] + t[Mov::Retornada] - t[Mov::Enviada] - t[Mov::Manutencao] - t[Mov::Transfere]
           - t[Mov::Emprestada] + t[Mov::Devolve] + t[Mov::DevolEmpr] - t[Mov::Irrecuperavel] - t[Mov::Venda];
}

bool EntradasSaidas::monta(reporting::ReportBuild &build, const FiltroEntradasSaidas &f,
                           QVector<LinhaEntradasSaidas> *out)
{
    out->clear();
    // kind is null by default in the filter, so the caller must set it before calling.
    const ItemKind &kind = *f.kind;
    // The item list: every code with a stock row, joined to its catalogue row.
    QString sql = QStringLiteral("SELECT s.Codigo, c.Codigo IS NOT NULL, c.Nome, c.Quantidade FROM %1 s "
                                 "LEFT JOIN %2 c ON c.Codigo = s.Codigo WHERE s.Codigo IS NOT NULL")
                      .arg(kind.stockTable, kind.catalogue);
    QVariantMap binds;
    if (!f.local.isEmpty()) {
        sql += QStringLiteral(" AND s.Local = :local");
        binds.insert(QStringLiteral("local"), f.local);
    }
    // A condition on c in the WHERE drops the codes without a catalogue row, whose TipoMaterial is
    // null; with no type chosen the LEFT JOIN keeps them.
    if (!f.tipoMaterial.isEmpty()) {
        sql += QStringLiteral(" AND c.TipoMaterial = :tipo");
        binds.insert(QStringLiteral("tipo"), f.tipoMaterial);
    }
    db::Query q(build.db());
    if (!build.executa(q, sql, binds))
        return false;
    QHash<QString, int> porCodigo;
    QVector<LinhaEntradasSaidas> rows;
    while (q.next()) {
        const QString key = dm::calc::fold(q.value(0));
        if (porCodigo.contains(key))
            continue; // one row per code, whatever its locations
        LinhaEntradasSaidas l;
        l.codigo = q.value(0).toString();
        // The flag tells a missing catalogue row from one whose Quantidade is null. Only the
        // missing row leaves preco null, and the price step below relies on that.
        if (q.value(1).toBool()) {
            l.nome = q.value(2).toString();
            l.estoque = q.value(3).isNull() ? QVariant() : QVariant(q.value(3).toDouble());
            l.preco = 0.0; // filled from UltimoValor below
        }
        porCodigo.insert(key, int(rows.size()));
        rows << l;
    }
    // next() also ends the loop when a fetch fails, so without this check a cut-off list would
    // pass as complete.
    if (q.lastError().isValid())
        return build.falha(q.lastError());

    QSqlError erro;
    const QHash<QString, double> valores = dm::calc::ultimoValor(build.db(), kind.letter.toLatin1(), &erro);
    if (erro.isValid())
        return build.falha(erro);

    FiltroMovimentos fm;
    // A position has its single date in f.de, so that date becomes the upper end; a period passes
    // both dates as they are.
    fm.datas = f.posicao ? FiltroMovimentos::AteData : FiltroMovimentos::Periodo;
    fm.de = f.de;
    fm.ate = f.posicao ? f.de : f.ate;
    fm.local = f.local;
    QHash<QString, Totais> somas;
    if (!somaMovimentos(build, kind, fm, &somas))
        return false;

    for (LinhaEntradasSaidas &l : rows) {
        const QString key = dm::calc::fold(l.codigo);
        // A code without movement gets a default-constructed Totais from value(), and a catalogued
        // item without UltimoValor gets price 0. Codes outside the catalogue keep their null
        // price.
        l.t = somas.value(key);
        if (!l.preco.isNull())
            l.preco = valores.value(key);
    }
    std::sort(rows.begin(), rows.end(), [](const LinhaEntradasSaidas &a, const LinhaEntradasSaidas &b) {
        return dm::calc::fold(a.codigo) < dm::calc::fold(b.codigo);
    });

    for (LinhaEntradasSaidas &l : rows) {
        // Sources are tested one by one, not through the balance: 5 bought and 5 sent leave 0 in
        // stock, yet the item stays. Consu counts here too, though saldo leaves it out.
        if (f.somenteComMovimento) {
            // An extra entry is a movement too.
            bool moveu = false;
            for (Mov m : {Mov::Aquisicao, Mov::Retornada, Mov::Enviada, Mov::Devolve, Mov::Transfere,
                          Mov::Irrecuperavel, Mov::Consu, Mov::Manutencao, Mov::Emprestada, Mov::DevolEmpr, Mov::Venda})
                moveu = moveu || l.t[m] > 0;
            if (!moveu)
                continue;
        }
        l.quantidade = saldo(l.t);
        l.valor = l.quantidade * l.preco.toDouble();
        // A null estoque counts as 0. Rounding clears the residue of binary fractions: stock 0.3
        // against 0.1 + 0.2 differs by about 5.6e-17, which becomes 0 and so passes as equal in
        // somenteIncompativeis.
        if (f.diferenca)
            l.diferenca = arredondaPar(l.estoque.toDouble() - l.quantidade, 3);
        *out << l;
    }
    return true;
}

// The exact comparison with 0 works because monta has rounded. Rows built without f.diferenca all
// hold 0, and this would remove every one of them.
void EntradasSaidas::somenteIncompativeis(QVector<LinhaEntradasSaidas> *rows)
{
    rows->erase(std::remove_if(rows->begin(), rows->end(),
                               [](const LinhaEntradasSaidas &l) { return l.diferenca == 0; }),
                rows->end());
}

// The stable sort leaves rows with the same name in the code order monta gave them.
void EntradasSaidas::ordenaPorNome(QVector<LinhaEntradasSaidas> *rows)
{
    std::stable_sort(rows->begin(), rows->end(), [](const LinhaEntradasSaidas &a, const LinhaEntradasSaidas &b) {
        return dm::calc::fold(a.nome) < dm::calc::fold(b.nome);
    });
}

namespace {

// campo must be a name from camposES, since the cells are looked up by it. Titles are read as
// UTF-8 because of their accents.
struct ColunaES {
    const char *titulo, *tituloF, *tituloI; // EPIs, tools, misc items
    const char *sobre;                      // heading line above ("Empréstimo"); null: none
    const char *campo;
};

// The printed columns, left to right, as each kind heads them.
const ColunaES kColunas[] = {
    {"Compras", "Compras", "Compras", nullptr, "QuantAquisicao"},
    {"Extras", "Extras", "Extras", nullptr, "QuantRetornada"},
    {"Transfere", "Transfere", "Transfe", nullptr, "QuantTransfere"},
    {"Entregas", "Entregas", "Entregas", "Empréstimo", "QuantEmprestada"},
    {"Devolvidas", "Devolvidas", "Devolvidos", "Empréstimo", "QuantDevolEmpr"},
    {"Entregas", "Entregas", "Entregas", nullptr, "QuantEnviada"},
    {"Devolvidas", "Devolvidas", "Devolvidos", nullptr, "QuantDevolve"},
    {"Manut", "Manut", "Manut", nullptr, "QuantManutencao"},
    {"Irrec", "Irrec", "Irrec", nullptr, "QuantIrrecuperavel"},
    {"Venda", "Venda", "Venda", nullptr, "QuantVenda"},
    {"Qt na dt", "Qt na Dt", "Qt na Dt", nullptr, "Quantidade"},
    {"Cons", "Cons", "Cons", nullptr, "QuantConsu"},
    {"Vl estoque", "Vl Estoque", "Vl Estoque", nullptr, "Valor"},
    {"Dif", "Dif", "Dif", nullptr, "diferenca"},
};

// The order here must match valoresES position by position, as the row source pairs names with
// values. Estoque and Preco travel with the row but have no printed column.
const QStringList &camposES()
{
    static const QStringList f = {
        QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("QuantAquisicao"),
        QStringLiteral("QuantRetornada"), QStringLiteral("QuantTransfere"), QStringLiteral("QuantEmprestada"),
        QStringLiteral("QuantDevolEmpr"), QStringLiteral("QuantEnviada"), QStringLiteral("QuantDevolve"),
        QStringLiteral("QuantManutencao"), QStringLiteral("QuantIrrecuperavel"), QStringLiteral("QuantVenda"),
        QStringLiteral("Quantidade"), QStringLiteral("QuantConsu"), QStringLiteral("Valor"),
        QStringLiteral("diferenca"), QStringLiteral("Estoque"), QStringLiteral("Preco")};
    return f;
}

report::Values valoresES(const LinhaEntradasSaidas &l)
{
    const Totais &t = l.t;
    return {l.codigo, l.nome, t[Mov::Aquisicao], t[Mov::Retornada], t[Mov::Transfere], t[Mov::Emprestada],
            t[Mov::DevolEmpr], t[Mov::Enviada], t[Mov::Devolve], t[Mov::Manutencao], t[Mov::Irrecuperavel],
            t[Mov::Venda], l.quantidade, t[Mov::Consu], l.valor, l.diferenca, l.estoque.toDouble(),
            l.preco.toDouble()};
}

} // namespace

// The kinds share one number and differ by name and title; any letter but E and F takes the misc
// items' key.
reporting::ReportKey EntradasSaidas::chave(const ItemKind &kind)
{
    reporting::ReportKey k;
    k.numero = 94;
    switch (kind.letter.unicode()) {
    case 'E':
        k.nome = QStringLiteral("RelatoE");
        k.tituloPadrao = QStringLiteral("Relação de Entradas e Saídas - EPI");
        break;
    case 'F':
        k.nome = QStringLiteral("RelatoF");
        k.tituloPadrao = QStringLiteral("Relação de Entradas e Saídas  - Ferramentas");
        break;
    default:
        k.nome = QStringLiteral("RelatoI");
        k.tituloPadrao = QStringLiteral("Relação de Entradas e Saídas de itens Diversos");
        break;
    }
    return k;
}

report::Report EntradasSaidas::relatorio(const QVector<LinhaEntradasSaidas> &rows, const ItemKind &kind,
                                         const TextosEntradasSaidas &t)
{
    using namespace report;
    Report r = abreRelatorio(chave(kind),
                             {QStringLiteral("Tipo: ") + t.tipo, QStringLiteral("Estoque: ") + t.estoque, t.periodo});
    r.orientation = QPageLayout::Landscape;
    QVector<Values> values;
    values.reserve(rows.size());
    for (const LinhaEntradasSaidas &l : rows)
        values << valoresES(l);
    Section &s = r.addSection(std::make_shared<ListRowSource>(camposES(), std::move(values)));
    s.headingStyle = Style::bolded(7);
    s.lineHeightMm = 3.8;
    s.column(QStringLiteral("Código"), 0, 15, Align::Left, 1).cell(QStringLiteral("Codigo"), 0, 15);
    s.column(QStringLiteral("Descrição"), 16, 48, Align::Left, 1).cell(QStringLiteral("Nome"), 16, 48);
    const bool misc = kind.letter == QLatin1Char('I');
    // x moves only for printed columns, so a skipped one leaves no gap. Each step is the width
    // plus 0.5: Compras at 65, Extras at 80, and the Quantidade column at 200 for EPIs but 215 for
    // misc items, which have Venda before it.
    double x = 65;
    for (const ColunaES &c : kColunas) {
        const QString campo = QString::fromLatin1(c.campo);
        if ((campo == QLatin1String("QuantVenda") && !misc) || (campo == QLatin1String("Valor") && !t.valor)
            || (campo == QLatin1String("diferenca") && !t.diferenca))
            continue;
        const double w = campo == QLatin1String("Valor") ? 19.5 : 14.5;
        const char *titulo = kind.letter == QLatin1Char('E') ? c.titulo : kind.letter == QLatin1Char('F') ? c.tituloF : c.tituloI;
        if (c.sobre)
            s.column(QString::fromUtf8(c.sobre), x, w, Align::Right, 0);
        s.column(QString::fromUtf8(titulo), x, w, Align::Right, 1);
        s.cell(campo, x, w, Align::Right, Format::Money);
        if (campo == QLatin1String("Valor"))
            s.total(campo, Total::Sum, x, w, QString(), Format::Money);
        x += w + 0.5;
    }
    // Done last, when every cell has been added; a cell added after this loop would keep its own
    // size.
    for (Cell &c : s.cells)
        c.style.pointSize = 7;
    return r;
}

void EntradasSaidas::planilha(const QVector<LinhaEntradasSaidas> &rows, const ItemKind &kind,
                              const TextosEntradasSaidas &t, reporting::PlanilhaExport *out)
{
    switch (kind.letter.unicode()) {
    case 'E': out->titulo = QStringLiteral("RELAÇÃO DE ENTRADAS E SAÍDAS- EPI"); break;
    case 'F': out->titulo = QStringLiteral("RELAÇÃO DE ENTRADAS E SAÍDAS - FERRAMENTAS"); break;
    default: out->titulo = QStringLiteral("RELAÇÃO DE ENTRADAS E SAÍDAS - ITENS DIVERSOS"); break;
    }
    out->filtros = {QStringLiteral("Local de armazenagem: ") + t.estoque, QStringLiteral("Tipo de material: ") + t.tipo,
                    t.periodo};
    const bool misc = kind.letter == QLatin1Char('I');
    out->cabecalhos = {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Compras"),
                       QStringLiteral("Extras"), QStringLiteral("Transferidas"), QStringLiteral("Entreg Empréstimos"),
                       QStringLiteral("Dev Empréstimos"), QStringLiteral("Entregas"), QStringLiteral("Devoluções"),
                       QStringLiteral("Manutenção"), QStringLiteral("Irrecuperáveis"), QStringLiteral("Consumidos")};
    // The same test guards the value in the row loop below; both must agree or the later numbers
    // move under wrong headings. Rows have 17 values with Vendas and 16 without.
    if (misc)
        out->cabecalhos << QStringLiteral("Vendas");
    out->cabecalhos << (kind.letter == QLatin1Char('E') ? QStringLiteral("Qt na Data") : QStringLiteral("Qt na data"))
                    << QStringLiteral("Estoque") << QStringLiteral("Valor") << QStringLiteral("Diferença");
    out->linhas.clear();
    out->linhas.reserve(rows.size());
    for (const LinhaEntradasSaidas &l : rows) {
        const Totais &m = l.t;
        QVector<QVariant> v{l.codigo, l.nome, m[Mov::Aquisicao], m[Mov::Retornada], m[Mov::Transfere],
                            m[Mov::Emprestada], m[Mov::DevolEmpr], m[Mov::Enviada], m[Mov::Devolve],
                            m[Mov::Manutencao], m[Mov::Irrecuperavel], m[Mov::Consu]};
        if (misc)
            v << m[Mov::Venda];
        v << l.quantidade << l.estoque.toDouble() << l.valor << l.diferenca;
        out->linhas << v;
    }
}

} // namespace tav::stockreports
