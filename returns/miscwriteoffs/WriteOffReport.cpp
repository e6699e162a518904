/*
 * Turns one query over `baixainsumos` into a landscape list, two printed lines per write-off,
 * grouped by supplier with totals. The filter's dates and supplier shape the statement, and its
 * rows then feed the section whose cells name the query's columns. A column alias changed in the
 * SQL must therefore change in the cells, the group and the totals too.
 */
#include "returns/miscwriteoffs/WriteOffReport.h"

#include "data/Db.h"
#include "shell/formats/Formats.h"

namespace tav::returns::misc {

using namespace report;

// The choice for every supplier comes first and does not depend on the query, so a failed read
// still leaves that one entry.
QStringList WriteOffReport::supplierChoices()
{
    QStringList out{kTodosFornecedores};
    db::Query q(m_db);
    q.setForwardOnly(true);
    if (q.run(QStringLiteral("SELECT Nome FROM fornecedores ORDER BY Nome")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

// build takes its title from here, so the report and its key share one text.
reporting::ReportKey WriteOffReport::key()
{
    reporting::ReportKey k;
    k.numero = 120;
    k.nome = QStringLiteral("Relato");
    k.tituloPadrao = QStringLiteral("RELAÇÃO DE BAIXAS EM ITENS DIVERSOS");
    return k;
}

report::Report WriteOffReport::build(const ReportFilter &f, QString *error)
{
    // The left joins keep a write-off whose item or supplier has no row of its own. The employee's
    // name comes from a subquery limited to one row, because a join would repeat the write-off,
    // and its value in the totals, for a Matricula held in several Empresa.
    QString sql = QStringLiteral(
        "SELECT b.DataBaixa, b.Codigo, i.Nome AS Item, b.Data, b.Contrato, b.NFRemessa, b.Quantidade, b.Valor, "
        "COALESCE(b.Valor * b.Quantidade, 0) AS Total, b.Matricula, "
        "(SELECT e.Nome FROM empregados e WHERE e.Matricula = b.Matricula ORDER BY e.Empresa LIMIT 1) AS Empregado, "
        "b.Patrimonio, b.Motivo, b.Local, b.Fornecedor, fo.Nome AS NomeFornecedor "
        "FROM baixainsumos b LEFT JOIN insumos i ON i.Codigo = b.Codigo "
        "LEFT JOIN fornecedores fo ON fo.Codigo = b.Fornecedor "
        "WHERE b.DataBaixa >= :vDat AND b.DataBaixa <= :vDet");
    // An invalid date is bound as a null date; a comparison with null is not true in SQL, so no
    // row passes.
    QVariantMap binds{{QStringLiteral("vDat"), f.de.isValid() ? QVariant(f.de) : QVariant(QMetaType(QMetaType::QDate))},
                      {QStringLiteral("vDet"), f.ate.isValid() ? QVariant(f.ate) : QVariant(QMetaType(QMetaType::QDate))}};
    if (!f.fornecedor.left(5).startsWith(QLatin1String("Todos"))) {
        // The supplier's code by its name; a name not found gives the empty code.
        QString codigo = QStringLiteral("");
        db::Query s(m_db);
        // When several suppliers share the name, the lowest code is taken.
        if (s.run(QStringLiteral("SELECT Codigo FROM fornecedores WHERE Nome = :n ORDER BY Codigo LIMIT 1"),
                  {{QStringLiteral("n"), f.fornecedor}})
            && s.next())
            codigo = s.value(0).toString();
        sql += QStringLiteral(" AND b.Fornecedor = :vFornece");
        binds.insert(QStringLiteral("vFornece"), codigo);
    }
    // The supplier leads the order so that the rows of one group arrive together; Contador settles
    // the order within a day.
    sql += QStringLiteral(" ORDER BY b.Fornecedor, b.DataBaixa, b.Contador");

    Report r;
    r.name = QStringLiteral("Relato");
    r.orientation = QPageLayout::Landscape;
    // On an A4 sheet, 297 mm wide in landscape, these margins leave 284.3 mm; the last column ends
    // at 256 + 28 = 284.
    r.marginsMm = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r.header.title = key().tituloPadrao;

    db::Query q(m_db);
    q.setForwardOnly(true);
    if (!q.run(sql, binds)) {
        if (error)
            *error = db::errorText(q.lastError());
        // After a failed statement the report still gets a section, with no rows, and the caller
        // learns of the failure through error.
        r.addSection(std::make_shared<ListRowSource>(QStringList{}, QVector<Values>{}));
        return r;
    }
    Section &s = r.addSection(std::make_shared<QueryRowSource>(q));
    s.lineHeightMm = 3.8;
    s.column(QStringLiteral("Dt baixa"), 0, 18)
        .column(QStringLiteral("Cód/matr"), 18, 18)
        .column(QStringLiteral("Descrição do item/Nome do empregado"), 36, 78)
        .column(QStringLiteral("Dt Entrega/Patrimônio/Contrato/Motivo"), 114, 74)
        .column(QStringLiteral("NF remessa"), 188, 22)
        .column(QStringLiteral("Qtdade"), 210, 22, Align::Right)
        .column(QStringLiteral("Vl unit."), 232, 24, Align::Right)
        .column(QStringLiteral("Vl total"), 256, 28, Align::Right);
    s.cell(QStringLiteral("DataBaixa"), 0, 18, Align::Left, Format::Date)
        .cell(QStringLiteral("Codigo"), 18, 18)
        .cell(QStringLiteral("Item"), 36, 78)
        .cell(QStringLiteral("Data"), 114, 18, Align::Left, Format::Date)
        .cell(QStringLiteral("Contrato"), 134, 54)
        .cell(QStringLiteral("NFRemessa"), 188, 22);
    // Built by hand because the quantity is shown with three decimals through its own value
    // function; a null quantity shows as zero.
    Cell qtd;
    qtd.field = QStringLiteral("Quantidade");
    qtd.value = [](const Record &rec) { return fmt::number(rec.value(QStringLiteral("Quantidade")).toDouble(), 3); };
    qtd.xMm = 210;
    qtd.widthMm = 22;
    qtd.align = Align::Right;
    qtd.csvName = QStringLiteral("Quantidade");
    s.add(qtd);
    // The trailing 1 puts a cell on the record's second line, under the first-line cell at about
    // the same position, as in the heading "Cód/matr".
    s.cell(QStringLiteral("Valor"), 232, 24, Align::Right, Format::Money)
        .cell(QStringLiteral("Total"), 256, 28, Align::Right, Format::Money)
        .cell(QStringLiteral("Matricula"), 18, 18, Align::Left, Format::Text, 1)
        .cell(QStringLiteral("Empregado"), 36, 78, Align::Left, Format::Text, 1)
        .cell(QStringLiteral("Patrimonio"), 114, 26, Align::Left, Format::Text, 1)
        .cell(QStringLiteral("Motivo"), 140, 48, Align::Left, Format::Text, 1)
        .cell(QStringLiteral("Local"), 188, 44, Align::Left, Format::Text, 1);
    s.ruleBetweenRecords = true;

    Group g;
    // Grouping is by code, so two suppliers with the same name keep separate totals.
    g.key = [](const Record &rec) { return rec.value(QStringLiteral("Fornecedor")); };
    g.header = [](const Record &rec) {
        return QStringLiteral("Fornecedor: %1 %2")
            .arg(rec.value(QStringLiteral("Fornecedor")).toString(), rec.value(QStringLiteral("NomeFornecedor")).toString());
    };
    Total gt;
    gt.field = QStringLiteral("Total");
    gt.xMm = 256;
    gt.widthMm = 28;
    gt.format = Format::Money;
    gt.label = QStringLiteral("Total do fornecedor..................");
    gt.labelXMm = 188;
    gt.labelWidthMm = 66;
    g.totals.push_back(gt);
    s.groups.push_back(g);

    // Copied from the supplier's total, so both sum the same field and stand in the same column;
    // only the label differs.
    Total all = gt;
    all.label = QStringLiteral("Total geral..................................");
    s.totals.push_back(all);
    return r;
}

} // namespace tav::returns::misc
