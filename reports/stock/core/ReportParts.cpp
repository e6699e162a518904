/*
 * Makes the pieces the stock layouts are put together from: report keys, a report opened under a
 * key, totals, and rows sure to have field names. chaveComRegistro extends the key of chaveRelato,
 * abreRelatorio takes name and title from either, and somaPorGrupo places a total such as soma
 * makes.
 */
#include "reports/stock/core/ReportParts.h"

namespace tav::stockreports {

reporting::ReportKey chaveRelato(int numero, const QString &titulo, const QString &nome)
{
    return {.numero = numero, .nome = nome, .tituloPadrao = titulo};
}

reporting::ReportKey chaveComRegistro(int numero, const QString &titulo, const QString &nome, const QString &codigo,
                                      const QDate &revisao)
{
    reporting::ReportKey k = chaveRelato(numero, titulo, nome);
    k.criaRegistro = true;
    k.codigoFixo = codigo;
    k.dataRevisaoFixa = revisao;
    return k;
}

report::Report abreRelatorio(const reporting::ReportKey &k, const QStringList &linhas)
{
    report::Report r;
    r.name = k.nome;
    r.header.title = k.tituloPadrao;
    r.header.lines << linhas;
    return r;
}

report::Total soma(const QString &campo, double x, double w, report::Format formato, const QString &rotulo,
                   double rotuloX, double rotuloW)
{
    return {.field = campo,
            .xMm = x,
            .widthMm = w,
            .format = formato,
            .label = rotulo,
            .labelXMm = rotuloX,
            .labelWidthMm = rotuloW};
}

void somaPorGrupo(report::Section &s, report::Group g, report::Total t, const QString &rotuloGrupo,
                  const QString &rotuloTotal)
{
    // One total serves twice: the group takes a copy under its caption, then t is relabelled for
    // the section, so a label set by the caller is lost. The group needs its total before it is
    // moved.
    t.label = rotuloGrupo;
    g.totals.push_back(t);
    s.groups.push_back(std::move(g));
    t.label = rotuloTotal;
    s.totals.push_back(std::move(t));
}

reporting::Linhas comCampos(const reporting::Linhas &rows, const QStringList &campos)
{
    reporting::Linhas l = rows;
    if (l.campos.isEmpty())
        l.campos = campos;
    return l;
}

} // namespace tav::stockreports
