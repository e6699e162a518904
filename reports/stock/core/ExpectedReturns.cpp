/*
 * Lists custody lines by expected return date and lays them out as two printed reports. lista
 * reads one kind at a time, for dates that periodoPadrao can supply. The rows then go to
 * relatorioPeriodo, which takes one set per kind, or to relatorioPorData, which takes a single
 * set. The reports find values by field name, so the queries' column names and the layouts have to
 * change together. No state is kept between calls, and a failed read returns false.
 */
#include "reports/stock/core/ExpectedReturns.h"

#include "platform/Days.h"
#include "reports/stock/core/ReportParts.h"

namespace tav::stockreports {

namespace {

// Select list for the custody alias s in lista. A column named here must exist in that kind's
// custody table or the whole statement fails. Tools get the twelve common columns; EPIs get CA as
// a thirteenth.
QString colunasCustodia(const ItemKind &kind)
{
    // The misc items' custody table has no unit, sector supervisor or CA.
    if (kind.letter == QLatin1Char('I'))
        return QStringLiteral("s.Matricula, s.Codigo, s.Data, s.Hora, s.Patrimonio, s.Contrato, s.Quantidade, "
                              "s.NumeroTermo, s.Setor");
    QString c = QStringLiteral("s.Matricula, s.Codigo, s.Data, s.Hora, s.Patrimonio, s.Unidade, s.Quantidade, "
                               "s.Setor, s.Supervisor, s.NumeroResp, s.VidaUtil, s.Contrato");
    if (kind.letter == QLatin1Char('E'))
        c += QStringLiteral(", s.CA");
    return c;
}

} // namespace

// The test against day zero is separate from de, so a period starting at day zero still leaves out
// lines without a date. Ordem turns round the date alone: lines of one date run by ascending
// counter either way, which keeps their order the same from page to page.
bool DevolucoesPrevistas::lista(reporting::ReportBuild &build, const ItemKind &kind, const QDate &de,
                                const QDate &ate, Ordem ordem, reporting::Linhas *out, int limite, int offset)
{
    // Read in the order of the custody tables' expected-date index; the name from the
    // narrow index of the reports' joins, not the row with the photo.
    QString sql =
        QStringLiteral("SELECT s.DtDevolver AS DtDevolver, %1, e.Nome AS NomeEmpregado, c.Nome AS NomeItem "
                       "FROM %2 s LEFT JOIN empregados e FORCE INDEX (ix_matricula_nome) ON e.Matricula = s.Matricula "
                       "LEFT JOIN %3 c ON c.Codigo = s.Codigo "
                       "WHERE s.DtDevolver > :zero AND s.DtDevolver >= :de AND s.DtDevolver <= :ate "
                       "ORDER BY s.DtDevolver %4, s.%5")
            .arg(colunasCustodia(kind), kind.custodyTable, kind.catalogue,
                 ordem == Crescente ? QStringLiteral("ASC") : QStringLiteral("DESC"), kind.custodyCounter);
    QVariantMap binds = {{QStringLiteral("zero"), dataVazia()}, {QStringLiteral("de"), de}, {QStringLiteral("ate"), ate}};
    // A limit of 0 or less reads the whole period and ignores offset. A limit of 50 with offset
    // 100 gives the 101st to the 150th row; a negative offset counts as 0.
    if (limite > 0) {
        sql += QStringLiteral(" LIMIT :lim OFFSET :off");
        binds.insert(QStringLiteral("lim"), limite);
        binds.insert(QStringLiteral("off"), qMax(0, offset));
    }
    return build.le(sql, binds, out);
}

// Order matters: the tools' pass sets the ends, the EPIs' pass can then move them outwards. Tools
// from 10 to 20 March and EPIs from 5 to 15 March give 5 to 20 March. Both ends are reset first,
// so after a false return they hold day zero or the tools' dates, not the caller's values.
bool DevolucoesPrevistas::periodoPadrao(reporting::ReportBuild &build, QDate *de, QDate *ate)
{
    *de = dataVazia();
    *ate = dataVazia();
    bool primeiro = true;
    for (const ItemKind *k : {&itemkind::tools(), &itemkind::epis()}) {
        reporting::Linhas l;
        if (!build.le(QStringLiteral("SELECT MIN(DtDevolver), MAX(DtDevolver) FROM %1 WHERE DtDevolver > :zero")
                          .arg(k->custodyTable),
                      {{QStringLiteral("zero"), dataVazia()}}, &l))
            return false;
        // MIN and MAX over no rows still return one row, of NULLs; these become invalid dates,
        // which the isValid tests below pass over.
        const QDate a = l.isEmpty() ? QDate() : l.linhas.at(0).value(0).toDate();
        const QDate b = l.isEmpty() ? QDate() : l.linhas.at(0).value(1).toDate();
        if (primeiro) {
            // The tools set both ends; none dated leaves day zero.
            if (a.isValid())
                *de = a;
            if (b.isValid())
                *ate = b;
            primeiro = false;
            continue;
        }
        // With no dated tool, *de is day zero and no EPI date comes before it, so it stays; *ate
        // still moves to the EPIs' latest date.
        if (a.isValid() && a < *de)
            *de = a;
        if (b.isValid() && b > *ate)
            *ate = b;
    }
    return true;
}

reporting::ReportKey DevolucoesPrevistas::chavePeriodo()
{
    return chaveRelato(86, QStringLiteral("ITENS COM A PREVISÃO DE DATA PARA DEVOLUÇÃO NO PERÍODO"));
}

report::Report DevolucoesPrevistas::relatorioPeriodo(const reporting::Linhas &epis, const reporting::Linhas &ferramentas,
                                                     const reporting::Linhas &diversos, const QString &de,
                                                     const QString &ate)
{
    using namespace report;
    Report r = abreRelatorio(chavePeriodo(), {QStringLiteral("Período : ") + de + QStringLiteral(" a ") + ate});
    const struct {
        const reporting::Linhas *rows;
        const char *caption;
        bool unidade;
    } partes[3] = {{&epis, "EPIs PARA DEVOLUÇÃO", true},
                   {&ferramentas, "FERRAMENTAS PARA DEVOLUÇÃO", true},
                   {&diversos, "ITENS DIVERSOS PARA DEVOLUÇÃO", false}};
    for (const auto &p : partes) {
        Section &s = r.addSection(p.rows->fonte());
        s.caption = QString::fromUtf8(p.caption);
        s.hideWhenEmpty = true;
        s.field(QStringLiteral("Dt devolução"), QStringLiteral("DtDevolver"), 0, 17, Align::Left, Format::ShortDate)
            .field(QStringLiteral("Dt entrega"), QStringLiteral("Data"), 17, 15, Align::Left, Format::ShortDate)
            .field(QStringLiteral("Hora"), QStringLiteral("Hora"), 32, 10, Align::Left, Format::Time)
            .field(QStringLiteral("Matrícula"), QStringLiteral("Matricula"), 42, 15)
            .field(QStringLiteral("Empregado"), QStringLiteral("NomeEmpregado"), 57, 40)
            .field(QStringLiteral("Código"), QStringLiteral("Codigo"), 97, 15)
            .field(QStringLiteral("Descrição"), QStringLiteral("NomeItem"), 112, 40)
            .field(QStringLiteral("Patrimônio"), QStringLiteral("Patrimonio"), 152, 20)
            .field(QStringLiteral("Qtdade"), QStringLiteral("Quantidade"), 172, 13, Align::Right);
        // colunasCustodia selects no Unidade for misc items, so their section ends with the
        // quantity.
        if (p.unidade)
            s.field(QStringLiteral("Unid"), QStringLiteral("Unidade"), 186, 11);
    }
    return r;
}

// Both titles share number 83 and are told apart by the third argument. A kind other than tools
// gets the EPI title.
reporting::ReportKey DevolucoesPrevistas::chavePorData(const ItemKind &kind)
{
    if (kind.letter == QLatin1Char('F'))
        return chaveRelato(83, QStringLiteral("RELAÇÃO DE FERRAMENTAS POR DATA PARA DEVOLUÇÃO"),
                           QStringLiteral("RelatoF"));
    return chaveRelato(83, QStringLiteral("RELAÇÃO DE EPI´s  POR DATA PARA DEVOLUÇÃO"), QStringLiteral("RelatoE"));
}

// Nothing here sorts: newest first comes from reading the rows with Decrescente. de and ate are
// text for the period line and filter nothing.
report::Report DevolucoesPrevistas::relatorioPorData(const reporting::Linhas &rows, const ItemKind &kind,
                                                     const QString &de, const QString &ate)
{
    using namespace report;
    Report r = abreRelatorio(chavePorData(kind), {QStringLiteral("Período : ") + de + QStringLiteral(" a ") + ate});
    Section &s = r.addSection(rows.fonte());
    s.field(QStringLiteral("Dt devol"), QStringLiteral("DtDevolver"), 0, 15, Align::Left, Format::ShortDate)
        .field(QStringLiteral("Dt Envio"), QStringLiteral("Data"), 15, 15, Align::Left, Format::ShortDate)
        .field(QStringLiteral("Nº resp"), QStringLiteral("NumeroResp"), 30, 15, Align::Right, Format::Integer)
        .field(QStringLiteral("Código"), QStringLiteral("Codigo"), 48, 16)
        .field(QStringLiteral("Nome"), QStringLiteral("NomeItem"), 64, 55)
        .field(QStringLiteral("Matrícula"), QStringLiteral("Matricula"), 119, 16)
        .field(QStringLiteral("Empregado"), QStringLiteral("NomeEmpregado"), 135, 45)
        .field(QStringLiteral("Qtdade"), QStringLiteral("Quantidade"), 180, 17, Align::Right, Format::Thousands0);
    return r;
}

} // namespace tav::stockreports
