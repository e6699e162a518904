/*
 * Gathers responsibility terms of two kinds into one bundle, totals their items and lays the
 * result out as a report. The terms in m_terms are the state the methods share: adiciona checks a
 * typed number against the custody table before storing it, linhas turns the stored terms into one
 * total per code and kind, and relatorio prints the lines handed to it beside the terms stored at
 * that moment. The caller therefore runs linhas after the last change to the bundle and passes
 * that result on.
 */
#include "terms/returnterms/core/Forwarding.h"

#include "data/Db.h"
#include "platform/report/RowSource.h"

#include <algorithm>

namespace tav::terms {

namespace {
struct KindTables {
    QString custody, catalogue, notFound, chosen;
};
// A kind other than 'F' falls to the EPI tables. The table names come from these literals and not
// from input, so the queries can paste them into their text with arg.
KindTables tablesOf(QChar tipo)
{
    if (tipo == QLatin1Char('F'))
        return {QStringLiteral("envioferramenta"), QStringLiteral("itens"),
                QStringLiteral("Termo de Responsabilidade de Ferramenta não encontrado"),
                QStringLiteral("Termo de Responsabilidade de ferramenta já selecionado")};
    return {QStringLiteral("envioepi"), QStringLiteral("epi"), QStringLiteral("Termo de Responsabilidade de EPI não encontrado"),
            QStringLiteral("Termo de Responsabilidade de EPI já selecionado")};
}
} // namespace

bool Forwarding::adiciona(const QString &typed, QChar tipo, QString *message)
{
    message->clear();
    // Blank input is refused with the message left empty, which lets a caller tell "nothing typed"
    // from an error to show.
    if (typed.trimmed().isEmpty())
        return false;
    bool isInt = false;
    const int numero = typed.trimmed().toInt(&isInt);
    if (!isInt) {
        *message = QStringLiteral("Entrada não é um valor válido");
        return false;
    }
    const KindTables t = tablesOf(tipo);
    db::Query q(m_db);
    // The first custody row in the data module's order: its employee names the term.
    if (!q.run(QStringLiteral("SELECT c.Matricula, e.Nome FROM %1 c LEFT JOIN empregados e ON e.Matricula = c.Matricula "
                              "WHERE c.NumeroResp = :n ORDER BY c.Matricula, c.Data, c.Hora, c.Codigo, c.Patrimonio LIMIT 1")
                   .arg(t.custody),
               {{QStringLiteral("n"), numero}})) {
        *message = db::errorText(q.lastError());
        return false;
    }
    // The lookup runs before the duplicate check, so a chosen number whose custody rows have since
    // gone is answered as not found.
    if (!q.next()) {
        *message = t.notFound;
        return false;
    }
    // The kind is part of the identity: 120 'F' and 120 'E' can both be in the bundle.
    for (const ChosenTerm &c : m_terms)
        if (c.termo == numero && c.tipo == tipo) {
            *message = t.chosen;
            return false;
        }
    // The LEFT JOIN accepts a term whose employee is not registered; its name is then empty.
    m_terms.push_back({numero, tipo, q.value(1).toString()});
    std::stable_sort(m_terms.begin(), m_terms.end(), [](const ChosenTerm &a, const ChosenTerm &b) { return a.termo < b.termo; });
    return true;
}

void Forwarding::remove(int termo, QChar tipo)
{
    m_terms.erase(std::remove_if(m_terms.begin(), m_terms.end(),
                                 [&](const ChosenTerm &c) { return c.termo == termo && c.tipo == tipo; }),
                  m_terms.end());
}

QVector<ForwardLine> Forwarding::linhas(bool *ok)
{
    QVector<ForwardLine> out;
    if (ok)
        *ok = true;
    // Tools are read before EPIs, and the stable sort at the end compares codes only, so a code
    // present in both kinds keeps its 'F' line first.
    for (QChar tipo : {QLatin1Char('F'), QLatin1Char('E')}) {
        QStringList marks;
        QVariantMap b;
        for (const ChosenTerm &c : m_terms)
            if (c.tipo == tipo) {
                // Terms 12 and 15 of one kind give ":t0,:t1", with t0 = 12 and t1 = 15.
                const QString name = QStringLiteral("t%1").arg(marks.size());
                marks << QLatin1Char(':') + name;
                b.insert(name, c.termo);
            }
        // A kind with no chosen term would produce "IN ()", which is not valid SQL.
        if (marks.isEmpty())
            continue;
        const KindTables t = tablesOf(tipo);
        db::Query q(m_db);
        // Code A with 2 units in term 12 and 3 in term 15 becomes one line of 5. MAX picks a
        // single name for the group.
        if (!q.run(QStringLiteral("SELECT c.Codigo, MAX(i.Nome), SUM(c.Quantidade) FROM %1 c LEFT JOIN %2 i ON "
                                  "i.Codigo = c.Codigo WHERE c.NumeroResp IN (%3) GROUP BY c.Codigo")
                       .arg(t.custody, t.catalogue, marks.join(QLatin1Char(','))),
                   b)) {
            if (ok)
                *ok = false;
            // The other kind is still read, so the result can be partial when *ok is false.
            continue;
        }
        while (q.next())
            out.push_back({q.value(0).toString(), q.value(1).toString(), tipo, q.value(2).toDouble()});
    }
    std::stable_sort(out.begin(), out.end(), [](const ForwardLine &a, const ForwardLine &b) { return a.codigo < b.codigo; });
    return out;
}

report::Report Forwarding::relatorio(const QVector<ForwardLine> &lines) const
{
    report::Report r;
    r.name = QStringLiteral("Relato");
    r.marginsMm = QMarginsF(20, 6.35, 6.35, 6.35);
    r.header.title = QStringLiteral("ENCAMINHAMENTO DE FERRAMENTAS / EPI´S");
    // The fixed text under the header, wrapped to the page.
    report::Band intro;
    intro.html = QStringLiteral("<p>Encaminhamos, para efeito de entrega aos empregados, conforme Termos de "
                                "Responsabilidade anexos, as ferramentas e EPI/EPC - Equipamentos de Proteção "
                                "Individual e Coletivos, listados a seguir:</p>");
    intro.textStyle = report::Style{8.5};
    r.titleBands.push_back(intro);
    QVector<report::Values> rows;
    int n = 0;
    // The values follow the order of the column names given to the row source below; the first is
    // a running number from 1.
    for (const ForwardLine &l : lines)
        rows.push_back(report::Values{++n, l.codigo, l.nome, QString(l.tipo), l.quantidade});
    report::Section &s = r.addSection(std::make_shared<report::ListRowSource>(
        QStringList{QStringLiteral("Ordem"), QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("Tipo"),
                    QStringLiteral("Quantidade")},
        rows));
    s.field(QStringLiteral("Nº Ordem"), QStringLiteral("Ordem"), 0, 16, report::Align::Right, report::Format::Integer)
        .field(QStringLiteral("Código"), QStringLiteral("Codigo"), 20, 22)
        .field(QStringLiteral("Descrição"), QStringLiteral("Nome"), 44, 100)
        .field(QStringLiteral("Tipo"), QStringLiteral("Tipo"), 146, 10)
        .field(QStringLiteral("Qtdade"), QStringLiteral("Quantidade"), 158, 24, report::Align::Right, report::Format::Decimal2);
    QString html = QStringLiteral("<p><b>TERMOS DE RESPONSABILIDADE AGRUPADOS</b></p>");
    // The name goes into HTML, so it is escaped.
    for (const ChosenTerm &c : m_terms)
        html += QStringLiteral("<p style=\"margin:0\">%1 - %2</p>").arg(c.termo).arg(c.empregado.toHtmlEscaped());
    report::Band b;
    b.html = html;
    b.textStyle = report::Style{8};
    r.summaryBands.push_back(b);
    return r;
}

} // namespace tav::terms
