/*
 * Builds the SELECT for each kind of return, runs the three in turn and lays their rows out as one
 * landscape report. A table of names per kind drives both the statement and the section titles, so
 * the kinds share one query text and one column layout. le fills one row set per kind through
 * query, and relatorio takes the sets in the same order. Nothing is kept between calls.
 */
#include "reports/custody/history/ReturnedInPeriod.h"
#include "reports/custody/core/ReportParts.h"

#include <QVariant>

namespace tav::custody {
namespace {

// The names in which the kinds differ. All but aba and secao are pasted into the SQL, so they have
// to match the database schema exactly.
struct Historico {
    const char *tabela, *codigo, *quantidade, *termo, *catalogo, *contador, *aba, *secao;
};
// Indexed by Tipo, so the entries must stay in the order of the enum: 0 Epi, 1 Ferramentas, 2
// Insumos.
const Historico kHistoricos[] = {
    {"histepi", "EPI", "Quantidade", "NumeroDevol", "epi", "Contador", "EPI", "EPIs DEVOLVIDOS"},
    {"histdev", "Ferramenta", "Quant", "NumeroDevol", "itens", "Cotador", "Ferramentas", "FERRAMENTAS DEVOLVIDAS"},
    {"devolveinsumos", "Codigo", "Quantidade", "NumeroTermo", "insumos", "Contador", "Itens diversos",
     "ITENS DIVERSOS DEVOLVIDOS"},
};

} // namespace

MiscQuery ReturnedInPeriod::query(Tipo t, const QDate &de, const QDate &ate)
{
    const Historico &h = kHistoricos[t];
    MiscQuery q;
    // The LEFT JOINs keep a return whose employee or item is not registered, without a name.
    // relatorio asks for its columns by these aliases. The extra condition starts with a space
    // because it follows :ate directly.
    q.sql = QStringLiteral("SELECT h.Data, h.Hora, h.Matricula, e.Nome AS Empregado, h.%1 AS Codigo, c.Nome AS Descricao, "
                           "h.QtdPagas, h.%2 AS QtdDev, h.Vale, h.ValorVale, h.%3 AS Termo, h.Patrimonio%4 "
                           "FROM %5 h LEFT JOIN empregados e ON e.Matricula = h.Matricula "
                           "LEFT JOIN %6 c ON c.Codigo = h.%1 WHERE h.Data >= :de AND h.Data <= :ate%7 "
                           "ORDER BY h.Data, h.Hora, h.%8")
                .arg(QLatin1String(h.codigo), QLatin1String(h.quantidade), QLatin1String(h.termo),
                     t == Epi ? QStringLiteral(", h.CA") : QString(), QLatin1String(h.tabela),
                     QLatin1String(h.catalogo),
                     // An untermed misc return (no term printed yet) is never listed.
                     t == Insumos ? QStringLiteral(" AND h.NumeroTermo IS NOT NULL AND h.NumeroTermo <> 0") : QString(),
                     QLatin1String(h.contador));
    q.binds.insert(QStringLiteral("de"), dataOuNula(de));
    q.binds.insert(QStringLiteral("ate"), dataOuNula(ate));
    return q;
}

QStringList ReturnedInPeriod::titulosGrade(Tipo t)
{
    // Same order as the SELECT list: Hora is 1 and Vl Vale 9, as kColunaHora and kColunaValorVale
    // say. CA comes last in both, so it shifts no other column.
    QStringList s{QStringLiteral("Data"),     QStringLiteral("Hora"),     QStringLiteral("Matrícula"),
                  QStringLiteral("Empregado"), QStringLiteral("Código"),   QStringLiteral("Descrição"),
                  QStringLiteral("Qtd Entr"), QStringLiteral("Qtd Dev"),  QStringLiteral("Qtd Vale"),
                  QStringLiteral("Vl Vale"),  QStringLiteral("Nº Termo"), QStringLiteral("Patrimônio")};
    if (t == Epi)
        s << QStringLiteral("CA");
    return s;
}

QString ReturnedInPeriod::aba(Tipo t)
{
    return QString::fromLatin1(kHistoricos[t].aba);
}

bool ReturnedInPeriod::le(reporting::ReportBuild &b, const QDate &de, const QDate &ate,
                          std::array<reporting::Linhas, kTipos> *out)
{
    for (int t = 0; t < kTipos; ++t) {
        const MiscQuery q = query(Tipo(t), de, ate);
        if (!b.le(q.sql, q.binds, &(*out)[t]))
            return false;
    }
    return true;
}

report::Report ReturnedInPeriod::relatorio(const std::array<reporting::Linhas, kTipos> &rows, const QString &periodo)
{
    using report::Align;
    using report::Format;
    report::Report r;
    r.name = QStringLiteral("Relato");
    r.orientation = QPageLayout::Landscape;
    r.marginsMm.setLeft(20);
    r.header.lines = {periodo};
    // The 297 mm of the sheet less the left margin set above and 6.35 leaves 270.65 mm for the
    // columns.
    const double largura = 297 - 20 - 6.35;
    for (int t = 0; t < kTipos; ++t) {
        // Only the kinds with rows print their section.
        if (rows[t].isEmpty())
            continue;
        report::Section &s = r.addSection(rows[t].fonte());
        s.caption = QString::fromUtf8(kHistoricos[t].secao);
        double xVale = 0;
        Colunas c{s, 1.5};
        c.add(QStringLiteral("Data"), QStringLiteral("Data"), 13, Align::Left, Format::ShortDate);
        c.add(QStringLiteral("Hora"), QStringLiteral("Hora"), 9, Align::Left, Format::Time);
        c.add(QStringLiteral("Nº Termo"), QStringLiteral("Termo"), 13, Align::Right);
        c.add(QStringLiteral("Matrícula"), QStringLiteral("Matricula"), 15);
        c.add(QStringLiteral("Empregado"), QStringLiteral("Empregado"), 50);
        c.add(QStringLiteral("Código"), QStringLiteral("Codigo"), 15);
        c.add(QStringLiteral("Descrição"), QStringLiteral("Descricao"), 55);
        c.add(QStringLiteral("Patrimônio"), QStringLiteral("Patrimonio"), 20);
        // The four value columns share what the fixed ones leave, less the three gaps between
        // them. With c.x at 202, w is (270.65 - 202 - 4.5) / 4, about 16.04 mm. A wider fixed
        // column therefore narrows all four.
        const double w = (largura - c.x - 3 * 1.5) / 4;
        c.add(QStringLiteral("Qtd Entr"), QStringLiteral("QtdPagas"), w, Align::Right, Format::Decimal2);
        c.add(QStringLiteral("Qtd Dev"), QStringLiteral("QtdDev"), w, Align::Right, Format::Decimal2);
        c.add(QStringLiteral("Qtd Vale"), QStringLiteral("Vale"), w, Align::Right, Format::Decimal2);
        xVale = c.add(QStringLiteral("Vl Vale"), QStringLiteral("ValorVale"), w, Align::Right, Format::Money);
        // The total takes the position and width of the voucher value column, so the sum prints
        // under its figures.
        s.total(QStringLiteral("ValorVale"), report::Total::Sum, xVale, w,
                QStringLiteral("Totais......................................"), Format::Money);
        s.totals.back().labelWidthMm = 60;
    }
    return r;
}

} // namespace tav::custody
