/*
 * Gathers deliveries per catalogue item, either split over month windows or summed over one
 * period, with the item's requisitions on request. monta first creates one row per item, then adds
 * deliveries and requisitions to it through a map from folded code to row position, and sorts by
 * name at the very end because those positions must hold until then. relatorio and planilha run no
 * statement: they take the finished rows with the same filter and choose their columns by its
 * mode. The month headings are computed again from f.hoje, so it must be the date monta used.
 */
#include "reports/stock/core/MonthlyComparison.h"

#include "data/Db.h"
#include "platform/Collation.h"
#include "data/module/Calculated.h"
#include "data/module/Supply.h"
#include "reports/stock/core/ReportParts.h"
#include "shell/reporting/ReportFilters.h"

#include <algorithm>

namespace tav::stockreports {

using reporting::Linhas;

namespace {

struct TextosTipo {
    const char *relatorio, *planilha;
};

// Any letter other than E or F gets the texts of the miscellaneous items.
TextosTipo textosTipo(const ItemKind &k)
{
    if (k.letter == QLatin1Char('E'))
        return {"Tipo: EPI - Equipamentos de Proteção", "Tipo: EPI  "};
    if (k.letter == QLatin1Char('F'))
        return {"Tipo: Ferramentas", "Tipo: Ferramentas  "};
    return {"Tipo: Itens Diversos", "Tipo: Itens Diversos  "};
}

// Progress is shown every so many rows: a repaint per row would cost more than the row.
constexpr int kPasso = 500;

// Expects i to count from 1, so that i == n is the last row. With 1200 rows it reports at 500,
// 1000 and 1200. An empty function is allowed and means no progress.
void avanca(const ComparativoMensal::Progresso &p, int i, int n)
{
    if (p && (i % kPasso == 0 || i == n))
        p(i, n);
}

} // namespace

// The current month, noMes, is left out as it is still running. Months without deliveries count as
// zero: 12 units delivered in a single month give an average of 2.
double ComparativoMensal::Linha::media() const
{
    double s = 0;
    for (double m : mes)
        s += m;
    return s / 6.0;
}

// A failed statement gives an empty list, the same as an empty table.
QStringList ComparativoMensal::tiposMaterial(QSqlDatabase db)
{
    QStringList out;
    db::Query q(db);
    if (q.run(QStringLiteral("SELECT Tipo FROM tipomaterial ORDER BY Tipo")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

// f.kind must be set, as it is dereferenced without a test. The statements go through the caller's
// build, and false means that one of them failed; out may then hold partly filled rows.
bool ComparativoMensal::monta(reporting::ReportBuild &build, const Filtro &f, QVector<Linha> *out,
                              const Progresso &progresso)
{
    out->clear();
    const ItemKind &kind = *f.kind;
    QVariantMap binds;
    QString sql = QStringLiteral("SELECT Codigo, Nome, Unidade, Quantidade, tipomaterial FROM %1").arg(kind.catalogue);
    if (!reporting::ehTodos(f.tipoMaterial)) {
        sql += QStringLiteral(" WHERE tipomaterial = :vtipo");
        binds.insert(QStringLiteral("vtipo"), f.tipoMaterial);
    }
    sql += QStringLiteral(" ORDER BY Codigo");
    Linhas itens;
    if (!build.le(sql, binds, &itens))
        return false;
    QHash<QString, int> porCodigo;
    out->reserve(itens.size());
    for (int i = 0; i < itens.size(); ++i) {
        const report::Values &v = itens.linhas.at(i);
        Linha l;
        l.codigo = v.value(0).toString();
        l.nome = v.value(1).toString();
        l.unidade = v.value(2).toString();
        l.estoque = v.value(3).toDouble();
        l.tipomaterial = v.value(4).toString();
        // Codes are folded here and at each lookup below, so that the tables match even where they
        // write a code differently. The value is the row's position in out, which stays valid
        // while rows are neither moved nor removed.
        porCodigo.insert(dm::calc::fold(v.value(0)), i);
        out->push_back(l);
        avanca(progresso, i + 1, itens.size());
    }

    // Deliveries and requisitions of the three kinds share their tables, so the kind's letter goes
    // into each statement; without it, equal codes of another kind would be added in.
    const QVariantMap tipo{{QStringLiteral("vTipo"), QString(kind.letter)}};
    QDate reqDe, reqAte;
    if (f.modo == SeisMeses) {
        const QVector<fmt::MonthWindow> meses = fmt::monthWindows(f.hoje);
        // The code below indexes a fixed number of windows. With any other number the items are
        // returned as they stand, in code order and without deliveries or requisitions.
        if (meses.size() != fmt::kMonthWindows)
            return true;
        QVariantMap b = tipo;
        // The windows run from newest to oldest: the range starts with the first day of the last
        // window and ends with the last day of the first one.
        b.insert(QStringLiteral("vdat"), meses.last().first);
        b.insert(QStringLiteral("vdet"), meses.first().last);
        Linhas entregas;
        // One statement covers the whole range. Grouping by date keeps the day, which is needed to
        // assign a sum to its window afterwards.
        if (!build.le(QStringLiteral("SELECT Codigo, Data, SUM(Quantidade) FROM historicoenvios "
                                     "WHERE Tipo = :vTipo AND Data >= :vdat AND Data <= :vdet GROUP BY Codigo, Data"),
                      b, &entregas))
            return false;
        for (int i = 0; i < entregas.size(); ++i) {
            const report::Values &v = entregas.linhas.at(i);
            avanca(progresso, i + 1, entregas.size());
            // Another material type, or an item no longer listed.
            const auto it = porCodigo.constFind(dm::calc::fold(v.value(0)));
            if (it == porCodigo.constEnd())
                continue;
            const QDate d = v.value(1).toDate();
            // Both ends of a window belong to it. Window 0 goes to noMes and window k to mes[k -
            // 1], so a delivery in window 1 is added to mes[0].
            for (int k = 0; k < fmt::kMonthWindows; ++k) {
                if (d < meses.at(k).first || d > meses.at(k).last)
                    continue;
                Linha &l = (*out)[*it];
                (k == 0 ? l.noMes : l.mes[k - 1]) += v.value(2).toDouble();
            }
        }
        // reqAte stays null, because the requisition statement has an upper date in period mode
        // alone.
        reqDe = meses.last().first;
    } else {
        QVariantMap b = tipo;
        b.insert(QStringLiteral("vdat"), f.de);
        b.insert(QStringLiteral("vdet"), f.ate);
        Linhas somas;
        // A period needs no split, so the database returns one sum per item and it goes to noMes;
        // the mes values are not touched in this mode.
        if (!build.le(QStringLiteral("SELECT Codigo, SUM(Quantidade) FROM historicoenvios "
                                     "WHERE Tipo = :vTipo AND Data >= :vdat AND Data <= :vdet GROUP BY Codigo"),
                      b, &somas))
            return false;
        for (const report::Values &v : somas.linhas) {
            const auto it = porCodigo.constFind(dm::calc::fold(v.value(0)));
            // Deliveries were not filtered by material type, so codes outside the listed items are
            // skipped here.
            if (it != porCodigo.constEnd())
                (*out)[*it].noMes += v.value(1).toDouble();
        }
        reqDe = f.de;
        reqAte = f.ate;
    }

    if (f.requisicoes) {
        QVariantMap b = tipo;
        b.insert(QStringLiteral("vdat"), reqDe);
        // The period applies to the date of the requisition in regrequisita, not to the delivery
        // date of the line. The inner join drops lines without that record, while an unregistered
        // supplier only leaves the name null.
        QString r = QStringLiteral("SELECT r.Codigo, g.Data, r.Numero, r.Fornecedor, fo.Nome, r.Qtdade, r.DtEntrega, "
                                   "r.Pedido FROM requisita r JOIN regrequisita g ON g.Numero = r.Numero "
                                   "LEFT JOIN fornecedores fo ON fo.Codigo = r.Fornecedor "
                                   "WHERE r.Tipo = :vTipo AND g.Data >= :vdat");
        if (f.modo == Periodo) {
            r += QStringLiteral(" AND g.Data <= :vdet");
            b.insert(QStringLiteral("vdet"), reqAte);
        }
        r += QStringLiteral(" ORDER BY g.Data, r.Numero, r.AutoNumero");
        Linhas reqs;
        if (!build.le(r, b, &reqs))
            return false;
        QVector<dm::supply::RequestLine> pedidos;
        // Runs parallel to pedidos: entry i tells which requisition receives figure i. Positions
        // are kept instead of pointers, because a growing list may move its elements.
        QVector<QPair<int, int>> onde; // (item, requisition)
        for (const report::Values &v : reqs.linhas) {
            const auto it = porCodigo.constFind(dm::calc::fold(v.value(0)));
            if (it == porCodigo.constEnd())
                continue;
            Requisicao q;
            q.data = v.value(1).toDate();
            q.numero = v.value(2).toInt();
            q.fornecedor = v.value(3).toString();
            q.nomeFornece = v.value(4).toString();
            q.qtdade = v.value(5).toDouble();
            q.dtEntrega = v.value(6).toDate();
            q.pedido = v.value(7).toString();
            Linha &l = (*out)[*it];
            // Must come before the push_back: the size at this moment is the position the new
            // requisition will get, 2 for an item's third one.
            onde.push_back({*it, int(l.requisicoes.size())});
            l.requisicoes.push_back(q);
            dm::supply::RequestLine p;
            p.tipo = QString(kind.letter);
            p.pedido = q.pedido;
            p.codigo = v.value(0).toString();
            p.fornecedor = q.fornecedor;
            p.qtdade = q.qtdade;
            p.dtEntrega = q.dtEntrega;
            pedidos.push_back(p);
        }
        // Supplied quantities and dates are asked for in one call for the whole list, and not at
        // all when no listed item has a requisition.
        if (!pedidos.isEmpty()) {
            QVector<dm::supply::Figures> fig;
            QString erro;
            // The helper reports its error as text, which is wrapped in a QSqlError because falha
            // takes one.
            if (!dm::supply::figures(build.db(), pedidos, dm::supply::Scope::Own, &fig, &erro))
                return build.falha(QSqlError(erro, erro, QSqlError::StatementError));
            // Stops at the shorter list, so a requisition without a figure keeps the values it
            // had.
            for (int i = 0; i < onde.size() && i < fig.size(); ++i) {
                Requisicao &q = (*out)[onde[i].first].requisicoes[onde[i].second];
                q.qtdFornece = fig[i].qtdFornece;
                q.dataFornece = fig[i].dataFornece;
            }
        }
    }

    // Has to stay last, since porCodigo and onde hold row positions that sorting invalidates. The
    // sort is stable, so items with equal names remain in code order.
    if (f.porNome)
        std::stable_sort(out->begin(), out->end(), [](const Linha &a, const Linha &b) { return tav::collate(a.nome, b.nome) < 0; });
    return true;
}

reporting::ReportKey ComparativoMensal::chave(Modo m)
{
    if (m == SeisMeses)
        return chaveRelato(132, QStringLiteral("COMPARATIVO DE ENTREGAS NOS ÚLTIMOS SEIS MESES"));
    return chaveRelato(132, QStringLiteral("ENTREGAS REALIZADAS NO PERÍODO"), QStringLiteral("RelatoP"));
}

// The two texts are used in period mode alone; the six-month heading shows f.hoje instead.
QStringList ComparativoMensal::cabecalho(const Filtro &f, const QString &textoDe, const QString &textoAte)
{
    return {QString::fromUtf8(textosTipo(*f.kind).relatorio), QStringLiteral("Tipo Material: ") + f.tipoMaterial,
            f.modo == SeisMeses ? QStringLiteral("Data base: ") + fmt::date(f.hoje)
                                : QStringLiteral("Período: ") + textoDe + QStringLiteral(" a ") + textoAte};
}

report::Report ComparativoMensal::relatorio(const QVector<Linha> &linhas, const Filtro &f, const QString &textoDe,
                                            const QString &textoAte)
{
    using namespace report;
    const bool seis = f.modo == SeisMeses;
    Report r = abreRelatorio(chave(f.modo), cabecalho(f, textoDe, textoAte));
    r.orientation = seis ? QPageLayout::Landscape : QPageLayout::Portrait;

    // The field names must stay in the order in which the values are appended to each row below,
    // up to _linha, which is added to both at the end.
    QStringList campos{QStringLiteral("Codigo"), QStringLiteral("Nome"),   QStringLiteral("Estoque"),
                       QStringLiteral("Unidade"), QStringLiteral("NoMes")};
    for (int k = 1; k <= 6; ++k)
        campos << QStringLiteral("Mes%1").arg(k);
    campos << QStringLiteral("Media");
    QVector<Values> rows;
    // The requisitions by the row's place, for the sub-list.
    auto reqs = std::make_shared<QVector<QVector<Requisicao>>>();
    for (const Linha &l : linhas) {
        Values v{l.codigo, l.nome, l.estoque, l.unidade, l.noMes};
        for (double m : l.mes)
            v << m;
        // The size is read before the push_back, so _linha is the index of this row's requisitions
        // in reqs: 0 for the first row, 1 for the second.
        v << l.media() << int(reqs->size());
        reqs->push_back(l.requisicoes);
        rows << v;
    }
    campos << QStringLiteral("_linha");
    Section &s = r.addSection(std::make_shared<ListRowSource>(campos, rows));
    if (seis) {
        s.field(QStringLiteral("CÓDIGO"), QStringLiteral("Codigo"), 0, 16)
            .field(QStringLiteral("DESCRIÇÃO"), QStringLiteral("Nome"), 16, 74)
            .field(QStringLiteral("ESTOQUE"), QStringLiteral("Estoque"), 90, 20, Align::Right, Format::Money)
            .field(QStringLiteral("UNID"), QStringLiteral("Unidade"), 112, 12)
            .field(QStringLiteral("NO MÊS"), QStringLiteral("NoMes"), 124, 20, Align::Right, Format::Money);
        // Window 0 is the current month, already printed as NO MÊS, so the headings start at 1.
        // The six columns are 19 mm wide from 144: the last starts at 144 + 5 * 19 = 239 and ends
        // at 258, where MÉDIA begins.
        const QVector<fmt::MonthWindow> meses = fmt::monthWindows(f.hoje);
        for (int k = 1; k <= 6; ++k)
            s.field(meses.value(k).heading, QStringLiteral("Mes%1").arg(k), 144 + (k - 1) * 19, 19, Align::Right,
                    Format::Money);
        s.field(QStringLiteral("MÉDIA"), QStringLiteral("Media"), 258, 20, Align::Right, Format::Money);
    } else {
        // The month fields and the average are still in the rows but get no column, as the period
        // has its sum in NoMes.
        s.field(QStringLiteral("CÓDIGO"), QStringLiteral("Codigo"), 0, 18)
            .field(QStringLiteral("DESCRIÇÃO"), QStringLiteral("Nome"), 18, 100)
            .field(QStringLiteral("ESTOQUE"), QStringLiteral("Estoque"), 118, 24, Align::Right, Format::Money)
            .field(QStringLiteral("QTDADE"), QStringLiteral("NoMes"), 142, 24, Align::Right, Format::Money)
            .field(QStringLiteral("UNID"), QStringLiteral("Unidade"), 168, 20);
    }
    if (f.requisicoes) {
        auto sub = std::make_shared<SubList>();
        sub->caption = QStringLiteral("REQUISIÇÕES PARA O ITEM");
        sub->captionWidthMm = 0;
        const double x0 = 16;
        // One table drives the headings, the cells and the field names of the sub-list, which
        // keeps the three in the same order.
        const struct {
            const char *titulo, *campo;
            double w;
            Align a;
            Format fmt;
        } cols[] = {{"Data", "data", 18, Align::Left, Format::Date},
                    {"Número", "Numero", 14, Align::Right, Format::Text},
                    {seis ? "Código Forn" : "Código", "Fornecedor", 18, Align::Left, Format::Text},
                    {"Fornecedor", "NomeFornece", 60, Align::Left, Format::Text},
                    {"Qtdade", "Qtdade", 18, Align::Right, Format::Money},
                    {"Dt Fornec", "DataFornece", 20, Align::Left, Format::Date},
                    {"Dt Entrega", "DtEntrega", 20, Align::Left, Format::Date},
                    {"Qtd Forn", "QtdFornece", 18, Align::Right, Format::Money}};
        // Moves right by the column's width plus a 2 mm gap: Data starts at 16 and is 18 wide, so
        // Número starts at 36.
        double x = x0;
        QStringList subCampos;
        for (const auto &c : cols) {
            Column col;
            col.heading = QString::fromUtf8(c.titulo);
            col.xMm = x + (c.a == Align::Right ? 0 : 0);
            col.widthMm = c.w;
            col.align = c.a;
            sub->columns.push_back(col);
            Cell cell;
            cell.field = QString::fromLatin1(c.campo);
            cell.at(x, c.w);
            cell.align = c.a;
            cell.format = c.fmt;
            sub->cells.push_back(cell);
            subCampos << cell.field;
            x += c.w + 2;
        }
        // reqs is held by a shared pointer, so the requisitions live as long as the report can ask
        // for them, even after linhas is gone. The values must follow the order of cols.
        sub->rows = [reqs, subCampos](const Record &rec) -> std::shared_ptr<RowSource> {
            QVector<Values> v;
            for (const Requisicao &q : reqs->value(rec.value(QStringLiteral("_linha")).toInt()))
                v << Values{q.data, q.numero, q.fornecedor, q.nomeFornece, q.qtdade,
                            q.dataFornece.isValid() ? QVariant(q.dataFornece) : QVariant(),
                            q.dtEntrega.isValid() ? QVariant(q.dtEntrega) : QVariant(), q.qtdFornece};
            return std::make_shared<ListRowSource>(subCampos, v);
        };
        s.subList = sub;
    }
    return r;
}

// Unlike the printed report, the workbook carries the material type of the item but neither the
// average nor the requisitions.
void ComparativoMensal::planilha(const QVector<Linha> &linhas, const Filtro &f, const QString &textoDe,
                                 const QString &textoAte, reporting::PlanilhaExport *out)
{
    const bool seis = f.modo == SeisMeses;
    out->produto = seis ? QStringLiteral("COMPARATIVO DE ENTREGAS - ÚLTIMOS 6 MESES")
                        : QStringLiteral("TOTAL DE ENTREGAS NO PERÍODO");
    const QString tipo = QString::fromUtf8(textosTipo(*f.kind).planilha);
    out->titulo = seis ? tipo + QStringLiteral("Data base: ") + fmt::date(f.hoje)
                       : tipo + QStringLiteral("Período: ") + textoDe + QStringLiteral(" a ") + textoAte;
    out->filtros = {QStringLiteral("Tipo de material: ") + f.tipoMaterial};
    out->cabecalhos = {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Unidade"),
                       QStringLiteral("Tipo"),   QStringLiteral("Qt Estoque"), seis ? QStringLiteral("No Mês")
                                                                                    : QStringLiteral("Qtdade")};
    if (seis) {
        const QVector<fmt::MonthWindow> meses = fmt::monthWindows(f.hoje);
        // Appends six headings to the six fixed ones, matching the twelve values a row has in this
        // mode; in period mode both stop at six.
        for (int k = 1; k <= 6; ++k)
            out->cabecalhos << QLatin1Char('-') + meses.value(k).heading + QLatin1Char('-');
    }
    out->linhas.clear();
    for (const Linha &l : linhas) {
        QVector<QVariant> v{l.codigo, l.nome, l.unidade, l.tipomaterial, l.estoque, l.noMes};
        if (seis)
            for (double m : l.mes)
                v << m;
        out->linhas << v;
    }
}

} // namespace tav::stockreports
