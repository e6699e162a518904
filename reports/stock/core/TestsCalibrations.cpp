/*
 * Reads one of three lists from the database and lays it out as a printable report. The same list
 * value must go to le() and to relatorio(), because the layout names the columns that the matching
 * SELECT returns. le() builds the statement and its bound values side by side and leaves the rows
 * with the caller; relatorio() takes those rows and asks chave() for the report's name and title.
 * The methods share no state between calls.
 */
#include "reports/stock/core/TestsCalibrations.h"

#include "reports/stock/core/ReportParts.h"

namespace tav::stockreports {

bool TestesAfericoes::le(reporting::ReportBuild &build, Lista lista, const FiltroTestes &f, reporting::Linhas *out)
{
    QVariantMap binds;
    QString sql;
    if (lista != Baixas) {
        // Codes and asset numbers that begin with the text, names that contain it.
        const bool afericao = lista == Afericoes;
        // The table names come from code, not from typed text, since a table name cannot be bound.
        // The LEFT JOIN keeps a record whose code has no catalogue row; its Nome is then NULL.
        sql = QStringLiteral("SELECT a.DataIda, a.HoraIda, a.Data, a.Hora, a.Codigo, a.Patrimonio, c.Nome, "
                             "a.Reponsavel, a.DataPrevista, a.Observacao FROM %1 a LEFT JOIN %2 c ON c.Codigo = a.Codigo "
                             "WHERE UPPER(a.Codigo) LIKE :codi AND UPPER(a.Patrimonio) LIKE :patri "
                             "AND UPPER(a.Reponsavel) LIKE :responsa")
                  .arg(afericao ? QStringLiteral("afericao") : QStringLiteral("testes"),
                       afericao ? itemkind::tools().catalogue : itemkind::epis().catalogue);
        // Both sides are upper-cased, so case does not matter: "ab1" is bound as "AB1%" and finds
        // "Ab100". An empty text gives a bare "%", which matches every value except NULL.
        binds.insert(QStringLiteral("codi"), f.codigo.toUpper() + QLatin1Char('%'));
        binds.insert(QStringLiteral("patri"), f.patrimonio.toUpper() + QLatin1Char('%'));
        binds.insert(QStringLiteral("responsa"), QLatin1Char('%') + f.responsavel.toUpper() + QLatin1Char('%'));
        // Out on or after the start and back on or before the end: a unit still out is
        // not in a period.
        if (f.periodo)
            sql += QStringLiteral(" AND CAST(a.DataIda AS DATE) >= :de AND CAST(a.Data AS DATE) <= :ate");
        sql += QStringLiteral(" ORDER BY a.DataIda, a.HoraIda, a.Codigo");
    } else {
        // A write-off's code can belong to one of three catalogues, so each join also tests Tipo:
        // for 'E' only the EPI catalogue can match, even if a tool has the same code. COALESCE
        // turns a missing name into an empty text. The aliases keep the item's name (NomeItem)
        // apart from the employee's (Nome).
        sql = QStringLiteral("SELECT i.DataBaixa, i.Hora, i.Codigo, i.Tipo, i.Patrimonio, i.Matricula, i.Data, "
                             "i.Quantidade, i.Unidade, i.Defeito, "
                             "COALESCE(CASE i.Tipo WHEN 'F' THEN f.Nome WHEN 'E' THEN e.Nome WHEN 'I' THEN m.Nome END, '') "
                             "AS NomeItem, COALESCE(p.Nome, '') AS Nome FROM irrecuperavel i "
                             "LEFT JOIN %1 f ON i.Tipo = 'F' AND f.Codigo = i.Codigo "
                             "LEFT JOIN %2 e ON i.Tipo = 'E' AND e.Codigo = i.Codigo "
                             "LEFT JOIN %3 m ON i.Tipo = 'I' AND m.Codigo = i.Codigo "
                             "LEFT JOIN empregados p ON p.Matricula = i.Matricula "
                             "WHERE i.Codigo LIKE :codi AND i.Patrimonio LIKE :patri")
                  .arg(itemkind::tools().catalogue, itemkind::epis().catalogue, itemkind::miscellaneous().catalogue);
        // As typed: the write-offs' patterns are not upper-cased.
        binds.insert(QStringLiteral("codi"), f.codigo + QLatin1Char('%'));
        binds.insert(QStringLiteral("patri"), f.patrimonio + QLatin1Char('%'));
        // A write-off has one date, so both limits test DataBaixa. The cast drops any time of day:
        // with an end of 31 March, a record of that day at 15:00 still counts.
        if (f.periodo)
            sql += QStringLiteral(" AND CAST(i.DataBaixa AS DATE) >= :de AND CAST(i.DataBaixa AS DATE) <= :ate");
        sql += QStringLiteral(" ORDER BY i.DataBaixa, i.Hora, i.Codigo");
    }
    // The two placeholders are in the statement just when periodo is set, under the same names in
    // both branches, so one block binds them for either.
    if (f.periodo) {
        binds.insert(QStringLiteral("de"), f.de);
        binds.insert(QStringLiteral("ate"), f.ate);
    }
    return build.le(sql, binds, out);
}

// The three lists share number 128, so nome is what tells their keys apart.
reporting::ReportKey TestesAfericoes::chave(Lista lista)
{
    reporting::ReportKey k;
    k.numero = 128;
    switch (lista) {
    case Afericoes:
        k.nome = QStringLiteral("Afericoes");
        k.tituloPadrao = QStringLiteral("RELAÇÃO DE AFERIÇÕES NO PERÍODO");
        break;
    case Testes:
        k.nome = QStringLiteral("Testes");
        k.tituloPadrao = QStringLiteral("RELAÇÃO DE TESTES NO PERÍODO");
        break;
    case Baixas:
        k.nome = QStringLiteral("Irrecuperaveis");
        k.tituloPadrao = QStringLiteral("RELAÇÃO DE BAIXAS - ITENS IRRECUPERÁVEIS");
        break;
    }
    return k;
}

// The two numbers of a column are its start and its width, with a gap of one between columns: 0 +
// 20 ends at 20 and the next starts at 21. Widening one means shifting those to its right. Each
// field name must equal a column or alias from le(), including the spelling Reponsavel.
report::Report TestesAfericoes::relatorio(Lista lista, const reporting::Linhas &rows, const QString &linhaPeriodo)
{
    using namespace report;
    Report r = abreRelatorio(chave(lista), {linhaPeriodo});
    Section &s = r.addSection(rows.fonte());
    Cell memo;
    memo.line = 1;
    memo.wrap = true;
    if (lista != Baixas) {
        r.orientation = QPageLayout::Landscape;
        s.field(QStringLiteral("Dt Saída"), QStringLiteral("DataIda"), 0, 20, Align::Left, Format::Date)
            .field(QStringLiteral("Hora"), QStringLiteral("HoraIda"), 21, 11, Align::Left, Format::Time)
            .field(QStringLiteral("Dt Retorno"), QStringLiteral("Data"), 33, 20, Align::Left, Format::Date)
            .field(QStringLiteral("Hora"), QStringLiteral("Hora"), 54, 11, Align::Left, Format::Time)
            .field(QStringLiteral("Código"), QStringLiteral("Codigo"), 66, 17)
            .field(QStringLiteral("Patrimônio"), QStringLiteral("Patrimonio"), 84, 28)
            .field(QStringLiteral("Descrição"), QStringLiteral("Nome"), 113, 75)
            .field(QStringLiteral("Dt Prevista"), QStringLiteral("DataPrevista"), 189, 20, Align::Left, Format::Date)
            .field(QStringLiteral("Responsável"), QStringLiteral("Reponsavel"), 210, 70);
        memo.field = QStringLiteral("Observacao");
        // 21 + 259 reaches 280, the right edge of the last column above (210 + 70).
        memo.at(21, 259);
    } else {
        s.field(QStringLiteral("Dt Baixa"), QStringLiteral("DataBaixa"), 0, 18, Align::Left, Format::Date)
            .field(QStringLiteral("Hora"), QStringLiteral("Hora"), 19, 10, Align::Left, Format::Time)
            .field(QStringLiteral("Código"), QStringLiteral("Codigo"), 30, 16)
            .field(QStringLiteral("Patrimônio"), QStringLiteral("Patrimonio"), 47, 26)
            .field(QStringLiteral("Tipo"), QStringLiteral("Tipo"), 74, 7)
            .field(QStringLiteral("Descrição"), QStringLiteral("NomeItem"), 82, 64)
            .field(QStringLiteral("Qtdade"), QStringLiteral("Quantidade"), 147, 18, Align::Right, Format::Decimal2)
            .field(QStringLiteral("Unid"), QStringLiteral("Unidade"), 166, 30);
        // Three cells share the lower line: 0 to 30, 31 to 91 and 92 to 196, the last ending where
        // the columns above end (166 + 30).
        Cell mat;
        mat.field = QStringLiteral("Matricula");
        mat.caption = QStringLiteral("Matrícula ");
        mat.at(0, 30);
        mat.line = 1;
        Cell nome;
        nome.field = QStringLiteral("Nome");
        nome.caption = QStringLiteral("Nome ");
        nome.at(31, 60);
        nome.line = 1;
        s.add(mat).add(nome);
        memo.field = QStringLiteral("Defeito");
        memo.caption = QStringLiteral("Defeito ");
        memo.at(92, 104);
    }
    s.add(memo);
    s.ruleBetweenRecords = true;
    return r;
}

} // namespace tav::stockreports
