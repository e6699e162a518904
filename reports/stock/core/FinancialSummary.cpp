/*
 * Values what employees hold or are due to sign for, by merging movement sources in memory. itens
 * loads names and prices of the three catalogues into one hash, which monta takes as input, so it
 * has to run first. monta adds up the pending and historical quantities of one kind, looks up
 * price and employee, and writes one row per employee and item. relatorio and planilha are two
 * independent outputs of those rows. Codes and employee numbers are folded before they are
 * compared, and a lookup with an unfolded key can miss its row.
 */
#include "reports/stock/core/FinancialSummary.h"

#include "data/module/Calculated.h"
#include "reports/stock/core/ReportParts.h"

#include <algorithm>
#include <numeric>

namespace tav::stockreports {

// The letter keeps equal codes of different kinds apart: the same code gives an E| key for an EPI
// and an F| key for a tool. itens stores under this key and monta looks up with it, so both must
// build it here.
QString ResumoFinanceiro::chaveItem(QChar tipo, const QVariant &codigo)
{
    return QString(tipo) + QLatin1Char('|') + dm::calc::fold(codigo);
}

// An item without a value is stored at price 0. If two codes of one kind fold to the same key, the
// row read later replaces the earlier one. On failure the hash may already hold the kinds read
// before it, so it is usable only after true.
bool ResumoFinanceiro::itens(reporting::ReportBuild &build, Itens *out)
{
    out->clear();
    for (const ItemKind *k : {&itemkind::epis(), &itemkind::tools(), &itemkind::miscellaneous()}) {
        reporting::Linhas l;
        if (!build.le(QStringLiteral("SELECT Codigo, Nome FROM %1").arg(k->catalogue), {}, &l))
            return false;
        // ultimoValor returns a hash, and an empty one may just mean no values; its failure has to
        // be read from erro.
        QSqlError erro;
        const QHash<QString, double> valores = dm::calc::ultimoValor(build.db(), k->letter.toLatin1(), &erro);
        if (erro.isValid())
            return build.falha(erro);
        for (const report::Values &v : l.linhas)
            out->insert(chaveItem(k->letter, v.value(0)),
                        {v.value(1).toString(), valores.value(dm::calc::fold(v.value(0)), 0.0)});
    }
    return true;
}

// f.kind must be set, as it is dereferenced at once although it defaults to null. Both sources
// select the same four positions, employee, item, quantity to send and quantity held, with a 0 in
// the one they don't supply; the merge relies on that. The contract filter tests the movement's
// own Contrato, which can differ from the employee's contract shown in ContratoEmpregado. *out is
// left untouched until the reads have succeeded.
bool ResumoFinanceiro::monta(reporting::ReportBuild &build, const Filtro &f, const Itens &itens,
                             reporting::Linhas *out)
{
    const ItemKind &kind = *f.kind;
    const QString contrato = f.contratoSel ? QStringLiteral(" AND Contrato = :contrato") : QString();
    // The 1 = 1 in the tools' and EPIs' statement gives the optional contract condition a WHERE to
    // follow.
    QString pendentes;
    if (kind.letter == QLatin1Char('I'))
        // Misc items waiting for their term (no number, or 0) count as held when issued in the period.
        pendentes = QStringLiteral("SELECT Matricula, Codigo, 0, SUM(COALESCE(Quantidade, 0)) FROM saidainsumos "
                                   "WHERE Data >= :de AND Data <= :ate AND (NumeroTermo IS NULL OR NumeroTermo = 0)")
                    + contrato;
    else
        pendentes = QStringLiteral("SELECT Matricula, Codigo, SUM(COALESCE(Quantidade, 0)), 0 FROM %1 WHERE 1 = 1")
                        .arg(itemkind::delivery(kind).pendingTable)
                    + contrato;
    const QString historico = QStringLiteral("SELECT Matricula, Codigo, 0, SUM(COALESCE(Quantidade, 0)) FROM historicoenvios "
                                             "WHERE Tipo = :tipo AND Data >= :de AND Data <= :ate")
                              + contrato;
    QVariantMap binds{{QStringLiteral("de"), f.de}, {QStringLiteral("ate"), f.ate}};
    if (f.contratoSel)
        binds.insert(QStringLiteral("contrato"), f.contrato);

    // Each source grouped on its own and merged here by (Matricula, Codigo) as the
    // server compares them: one grouped statement over the union of both, joined to
    // the employees, cost the server several times as much.
    struct Soma {
        QVariant matricula, codigo;
        double a = 0, p = 0;
    };
    QHash<QPair<QString, QString>, int> indice;
    QVector<Soma> somas;
    for (const QString &sql : {pendentes, historico}) {
        // A statement gets just the binds its text names: the pending query of tools and EPIs has
        // no dates, and no pending query has :tipo. The test on :de stands for :ate as well, so
        // the two must appear together in a source.
        QVariantMap b = binds;
        if (sql.contains(QLatin1String(":tipo")))
            b.insert(QStringLiteral("tipo"), QString(kind.letter));
        if (!sql.contains(QLatin1String(":de"))) {
            b.remove(QStringLiteral("de"));
            b.remove(QStringLiteral("ate"));
        }
        reporting::Linhas l;
        // Grouped in the order of the (Tipo, Codigo, Matricula, ...) indexes: no temporary table.
        if (!build.le(sql + QStringLiteral(" GROUP BY Codigo, Matricula"), b, &l))
            return false;
        for (const report::Values &v : l.linhas) {
            // Finds or creates the sum for this pair, keeping the spelling seen first. A pending
            // row with 3 to send and a history row with 2 held for the same pair end as a = 3, p =
            // 2. At a price of 5 that gives 15 and 10, Total 5 and ValorTotal 25.
            const QPair<QString, QString> k{dm::calc::fold(v.value(0)), dm::calc::fold(v.value(1))};
            auto it = indice.constFind(k);
            if (it == indice.constEnd()) {
                // The index is taken before push_back, so it is the position the new sum is about
                // to get.
                it = indice.insert(k, int(somas.size()));
                somas.push_back({v.value(0), v.value(1)});
            }
            somas[*it].a += v.value(2).toDouble();
            somas[*it].p += v.value(3).toDouble();
        }
    }
    reporting::Linhas empregados;
    if (!build.le(QStringLiteral("SELECT Matricula, Nome, Cargo, Turma, Supervisores, Encarregado, Setor, Contrato "
                                 "FROM empregados"),
                  {}, &empregados))
        return false;
    // Maps the folded employee number to its row, so the loop below needs no query per line.
    QHash<QString, int> empregado;
    for (int i = 0; i < empregados.size(); ++i)
        empregado.insert(dm::calc::fold(empregados.linhas.at(i).value(0)), i);
    QVector<int> ordem(somas.size());
    std::iota(ordem.begin(), ordem.end(), 0);
    // QHash has no order of its own, so the keys are copied out by position and an index list is
    // sorted over them, leaving somas in place. Sorting by employee first puts an employee's lines
    // together, as the grouping in relatorio needs. The comparison is on text.
    QVector<QPair<QString, QString>> chaves(somas.size());
    for (auto it = indice.constBegin(); it != indice.constEnd(); ++it)
        chaves[*it] = it.key();
    std::sort(ordem.begin(), ordem.end(), [&](int x, int y) { return chaves[x] < chaves[y]; });

    *out = reporting::Linhas();
    // These 18 names match by position the values pushed below; a field added to one list needs
    // its value at the same place in the other.
    out->campos = {QStringLiteral("Matricula"),     QStringLiteral("Codigo"),       QStringLiteral("Tipo"),
                   QStringLiteral("AEnviar"),       QStringLiteral("EmPoder"),      QStringLiteral("NomeItem"),
                   QStringLiteral("Valor"),         QStringLiteral("valoraenviar"), QStringLiteral("valorpoder"),
                   QStringLiteral("Total"),         QStringLiteral("ValorTotal"),   QStringLiteral("NomeEmpregado"),
                   QStringLiteral("Cargo"),         QStringLiteral("Turma"),        QStringLiteral("Supervisores"),
                   QStringLiteral("Encarregado"),   QStringLiteral("Setor"),        QStringLiteral("ContratoEmpregado")};
    out->linhas.reserve(somas.size());
    for (int i : ordem) {
        const Soma &s = somas.at(i);
        const auto it = itens.constFind(chaveItem(kind.letter, s.codigo));
        // An item missing from its catalogue: no name, valued at 0.
        const double valor = it == itens.constEnd() ? 0.0 : it->preco;
        // An employee no longer registered gives -1 and empty organisation fields, but the line
        // and its amounts stay in the summary.
        const int e = empregado.value(chaves[i].first, -1);
        auto emp = [&](int c) { return e < 0 ? QVariant() : empregados.linhas.at(e).value(c); };
        out->linhas.push_back(report::Values{s.matricula, s.codigo, QString(kind.letter), s.a, s.p,
                                             it == itens.constEnd() ? QVariant() : QVariant(it->nome), valor, s.a * valor,
                                             s.p * valor, s.a + s.p, s.a * valor + s.p * valor, emp(1), emp(2), emp(3),
                                             emp(4), emp(5), emp(6), emp(7)});
    }
    return true;
}

reporting::ReportKey ResumoFinanceiro::chave()
{
    return chaveRelato(26, QStringLiteral("RESUMO FINANCEIRO - ITENS ENTREGUES"));
}

// Headings and cells are placed separately, so a moved column must be changed in both. The three
// blocks are 34 wide, 14 for quantity and 20 for value: the one at 130 has its value at 144 and
// ends at 164, where the next begins.
report::Report ResumoFinanceiro::relatorio(const reporting::Linhas &rows, const QString &periodo,
                                           const QString &contrato)
{
    using namespace report;
    Report r = abreRelatorio(chave(), {periodo, contrato});
    Section &s = r.addSection(rows.fonte());
    // Block captions over their quantity and value columns.
    s.column(QStringLiteral("A EMITIR TERMO"), 96, 34, Align::Center)
        .column(QStringLiteral("EM PODER"), 130, 34, Align::Center)
        .column(QStringLiteral("TOTAL"), 164, 34, Align::Center);
    s.column(QStringLiteral("CÓDIGO"), 0, 16, Align::Left, 1)
        .column(QStringLiteral("DESCRIÇÃO"), 16, 58, Align::Left, 1)
        .column(QStringLiteral("VL UNIT"), 74, 20, Align::Right, 1);
    for (double x : {96.0, 130.0, 164.0})
        s.column(QStringLiteral("QTD"), x, 14, Align::Right, 1).column(QStringLiteral("VALOR"), x + 14, 20, Align::Right, 1);
    auto cell = [&s](const QString &campo, double x, double w, Align a, Format f) {
        Cell c;
        c.field = campo;
        c.at(x, w);
        c.align = a;
        c.format = f;
        c.csvName = campo;
        s.add(c);
    };
    cell(QStringLiteral("Codigo"), 0, 16, Align::Left, Format::Text);
    cell(QStringLiteral("NomeItem"), 16, 58, Align::Left, Format::Text);
    cell(QStringLiteral("Valor"), 74, 20, Align::Right, Format::Money);
    cell(QStringLiteral("AEnviar"), 96, 14, Align::Right, Format::Text);
    cell(QStringLiteral("valoraenviar"), 110, 20, Align::Right, Format::Money);
    cell(QStringLiteral("EmPoder"), 130, 14, Align::Right, Format::Money);
    cell(QStringLiteral("valorpoder"), 144, 20, Align::Right, Format::Money);
    cell(QStringLiteral("Total"), 164, 14, Align::Right, Format::Money);
    cell(QStringLiteral("ValorTotal"), 178, 20, Align::Right, Format::Money);

    // Shared by the employee group and the whole report, so both add up the same three fields. The
    // positions repeat those of the cells above; the label ends at 86, clear of the first total at
    // 96.
    auto totais = [](const QString &rotulo) {
        std::vector<Total> t(3);
        t[0].field = QStringLiteral("AEnviar");
        t[0].xMm = 96;
        t[0].widthMm = 14;
        t[0].label = rotulo;
        t[0].labelXMm = 16;
        t[0].labelWidthMm = 70;
        t[1].field = QStringLiteral("valorpoder");
        t[1].xMm = 144;
        t[1].widthMm = 20;
        t[2].field = QStringLiteral("ValorTotal");
        t[2].xMm = 178;
        t[2].widthMm = 20;
        for (Total &x : t)
            x.format = Format::Money;
        return t;
    };
    Group g;
    g.key = [](const Record &rec) { return rec.value(QStringLiteral("Matricula")); };
    g.header = [](const Record &rec) {
        return QStringLiteral("Empregado: ") + rec.value(QStringLiteral("Matricula")).toString() + QStringLiteral("  ")
               + rec.value(QStringLiteral("NomeEmpregado")).toString();
    };
    g.totals = totais(QStringLiteral("TOTAIS DA MATRÍCULA....."));
    s.groups.push_back(g);
    s.totals = totais(QStringLiteral("TOTAIS ENTREGUES........"));
    return r;
}

void ResumoFinanceiro::planilha(const reporting::Linhas &rows, const ItemKind &kind, const QString &de,
                                const QString &ate, bool todos, const QString &contrato, reporting::PlanilhaExport *out)
{
    out->produto = chave().tituloPadrao;
    out->titulo = QStringLiteral("Contrato: ") + (todos ? QStringLiteral("Todos os contratos") : contrato.toUpper());
    const QString tipo = kind.letter == QLatin1Char('F')   ? QStringLiteral("Ferramentas")
                         : kind.letter == QLatin1Char('E') ? QStringLiteral("EPI")
                                                           : QStringLiteral("Itens diversos");
    out->filtros = {QStringLiteral("Tipo de Item: ") + tipo + QStringLiteral("   Período: ") + de + QStringLiteral(" a ") + ate,
                    QString()};
    out->cabecalhos = {QStringLiteral("Matrícula"), QStringLiteral("Nome"),        QStringLiteral("Cargo"),
                       QStringLiteral("Gerência"),  QStringLiteral("Supervisor"),  QStringLiteral("Encarregado"),
                       QStringLiteral("Setor"),     QStringLiteral("Contrato"),    QStringLiteral("Código"),
                       QStringLiteral("Descrição"), QStringLiteral("Vl Unit"),     QStringLiteral("A Enviar"),
                       QStringLiteral("Vl a enviar"), QStringLiteral("Em Poder"), QStringLiteral("Vl em poder"),
                       QStringLiteral("Total"),     QStringLiteral("Vl Total")};
    out->linhas.clear();
    for (int i = 0; i < rows.size(); ++i) {
        // Values are read by field name, so these must stay as monta spells them. Amounts go out
        // as doubles, not text, so the sheet receives numbers.
        auto v = [&](const char *c) { return rows.valor(i, QString::fromLatin1(c)); };
        auto t = [&](const char *c) { return v(c).toString(); };
        out->linhas << QVector<QVariant>{t("Matricula"), t("NomeEmpregado"), t("Cargo"), t("Turma"), t("Supervisores"),
                                         t("Encarregado"), t("Setor"), t("ContratoEmpregado"), t("Codigo"),
                                         t("NomeItem"), v("Valor").toDouble(), v("AEnviar").toDouble(),
                                         v("valoraenviar").toDouble(), v("EmPoder").toDouble(),
                                         v("valorpoder").toDouble(), v("Total").toDouble(), v("ValorTotal").toDouble()};
    }
}

} // namespace tav::stockreports
