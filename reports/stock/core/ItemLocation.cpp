/*
 * Finds the items that are with employees and turns them into rows, a printed report and a
 * workbook. coleta runs one statement for each source table of the kind, applies the filters in
 * SQL and prices each row from a table of last values loaded beforehand. relatorio and planilha
 * only lay out the rows they are given, finding the values by the field names coleta sets. The
 * remaining methods fill the choice lists whose values come back as coleta's filters.
 */
#include "reports/stock/core/ItemLocation.h"

#include "data/Db.h"
#include "data/module/Calculated.h"
#include "reports/stock/core/ReportParts.h"

namespace tav::stockreports {

namespace {

// One table to read and the names its columns have there. An empty setor or documento means the
// source has no such column, and the statement selects NULL in its place, so that the sources
// yield the same columns in the same positions.
struct Fonte {
    QString tabela, data, setor, documento, contador;
    bool setorProprio = false; // the sector filter reads the row's own Setor
};

// The order of the list is the order of the rows in the result. Misc items have a single source
// without sector or term number; the other kinds have the pending table first and the custody
// table second. Only the custody rows of kind E are filtered by their own sector, the rest by the
// employee's.
QVector<Fonte> fontes(const ItemKind &kind)
{
    const ItemKindDelivery &d = itemkind::delivery(kind);
    if (kind.letter == QLatin1Char('I'))
        return {{kind.custodyTable, QStringLiteral("Data"), QString(), QString(), kind.custodyCounter}};
    return {{d.pendingTable, d.pendingDate, d.sectorColumn, QString(), d.pendingCounter},
            {kind.custodyTable, QStringLiteral("Data"), QStringLiteral("Setor"), QStringLiteral("NumeroResp"),
             kind.custodyCounter, kind.letter == QLatin1Char('E')}};
}

} // namespace

// f.kind must be set, as it is dereferenced at once. Rows are added to what out already holds and
// *numero moves on with each one, so successive calls can fill one list with running numbers.
// After a failure the rows added so far stay in out, so a false result means the list must not be
// used.
bool LocalizacaoItens::coleta(reporting::ReportBuild &build, const Filtro &f, int *numero, reporting::Linhas *out)
{
    const ItemKind &kind = *f.kind;
    QSqlError erro;
    // Loaded once for the whole kind and looked up by folded code for each row, which spares a
    // query per row. An empty table is a valid result, so only erro tells a failure.
    const QHash<QString, double> valores = dm::calc::ultimoValor(build.db(), kind.letter.toLatin1(), &erro);
    if (erro.isValid())
        return build.falha(erro);

    // The same binds serve every source. Each one is added under the same flag as the condition
    // that names it further down; a filter changed in one place must be changed in the other.
    QVariantMap binds;
    if (f.itemSel)
        binds.insert(QStringLiteral("codigo"), f.codigo);
    if (f.setorSel)
        binds.insert(QStringLiteral("setor"), f.setor.trimmed());
    if (f.gerenciaSel)
        binds.insert(QStringLiteral("gerencia"), f.gerencia.trimmed());
    if (f.contratoSel)
        binds.insert(QStringLiteral("contrato"), f.contrato);
    if (f.periodo) {
        binds.insert(QStringLiteral("de"), f.de);
        binds.insert(QStringLiteral("ate"), f.ate);
    }

    // These names go by position with the values pushed for each row below: fifteen names, fifteen
    // values, in the same order. They are set only once, so a later call can append to the same
    // list.
    if (out->campos.isEmpty())
        out->campos = {QStringLiteral("Numero"),    QStringLiteral("Matricula"), QStringLiteral("Data"),
                       QStringLiteral("Setor"),     QStringLiteral("Quantidade"), QStringLiteral("Codigo"),
                       QStringLiteral("Documento"), QStringLiteral("Tipo"),       QStringLiteral("Nome"),
                       QStringLiteral("Contrato"),  QStringLiteral("Valor"),      QStringLiteral("patrimonio"),
                       QStringLiteral("Empregado"), QStringLiteral("Descreve"),   QStringLiteral("Total")};
    // One statement per source, each in its counter's order (the pending rows first):
    // no union to gather and sort again. The employee is read from the narrow index
    // of the reports' joins, never from the row that carries the photo.
    for (const Fonte &s : fontes(kind)) {
        // A sector of the rows' own is narrow through its index: those rows are read
        // first (left alone, the planner walks every employee instead).
        QString sql = (f.setorSel && s.setorProprio ? QStringLiteral("SELECT STRAIGHT_JOIN ") : QStringLiteral("SELECT "))
                      + QStringLiteral("s.Matricula, s.%1 AS Data, %2 AS Setor, s.Quantidade, s.Codigo, "
                                     "%3 AS Documento, c.Codigo AS NoCatalogo, c.Nome, s.Contrato, s.Patrimonio, "
                                     "e.Nome AS Empregado, k.Descricao FROM %4 s "
                                     "LEFT JOIN empregados e FORCE INDEX (ix_matricula_nome) ON e.Matricula = s.Matricula "
                                     "LEFT JOIN %5 c ON c.Codigo = s.Codigo "
                                     "LEFT JOIN contratos k ON k.Contrato = s.Contrato WHERE 1 = 1")
                          .arg(s.data, s.setor.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("s.") + s.setor,
                               s.documento.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("s.") + s.documento,
                               s.tabela, kind.catalogue);
        // The server's collation ignores case, accents and trailing blanks; these
        // filters compare as typed.
        if (f.itemSel)
            sql += QStringLiteral(" AND BINARY s.Codigo = :codigo");
        // The test on e.Matricula matters because the join keeps rows whose employee is gone:
        // their sector would come out as NULL, COALESCE would make it empty, and they would pass
        // as employees without a sector.
        if (f.setorSel) {
            if (s.setorProprio)
                // The plain comparison finds every row the exact one can take (the
                // collation's match, a leading blank, no sector) through the index.
                sql += QStringLiteral(" AND (s.Setor = :setor OR s.Setor LIKE ' %' OR s.Setor IS NULL)"
                                      " AND e.Matricula IS NOT NULL AND BINARY TRIM(COALESCE(s.Setor, '')) = :setor");
            else
                sql += QStringLiteral(" AND e.Matricula IS NOT NULL AND BINARY TRIM(COALESCE(e.Setor, '')) = :setor");
        }
        // The management is the employee's Turma, and again a row without an employee is kept out.
        // Blanks around the stored value are trimmed, as they were from the bind.
        if (f.gerenciaSel)
            sql += QStringLiteral(" AND e.Matricula IS NOT NULL AND BINARY TRIM(COALESCE(e.Turma, '')) = :gerencia");
        // A NULL contract compares as empty text. Nothing is trimmed here, so a blank more or less
        // makes another contract.
        if (f.contratoSel)
            sql += QStringLiteral(" AND BINARY COALESCE(s.Contrato, '') = :contrato");
        // Both ends are included, and a row without a date fails the comparison, so it shows only
        // when no period is asked for. Each source tests its own date column.
        if (f.periodo)
            sql += QStringLiteral(" AND s.%1 >= :de AND s.%1 <= :ate").arg(s.data);
        sql += QStringLiteral(" ORDER BY s.%1").arg(s.contador);

        db::Query q(build.db());
        if (!build.executa(q, sql, binds))
            return false;
        while (q.next()) {
            // Column 6 is the code as read from the catalogue; the left join leaves it null when
            // the item is no longer there.
            const bool noCatalogo = !q.value(6).isNull();
            const QVariant quantidade = q.value(3), codigo = q.value(4);
            QVariant valor, total;
            if (noCatalogo) {
                // An item in the catalogue without a last value is priced at 0, while one outside
                // it keeps a null value. A quantity of 3 at 12.50 gives a total of 37.50; a null
                // quantity leaves the total null but keeps the unit value.
                valor = valores.value(dm::calc::fold(codigo), 0.0);
                if (!quantidade.isNull())
                    total = quantidade.toDouble() * valor.toDouble();
            }
            out->linhas.push_back(report::Values{(*numero)++, q.value(0), q.value(1), q.value(2), quantidade, codigo,
                                                 q.value(5), QString(kind.letter),
                                                 noCatalogo ? q.value(7) : QVariant(), q.value(8), valor, q.value(9),
                                                 q.value(10), q.value(11), total});
        }
        // A connection lost while the rows came is a failure, not a shorter list.
        if (q.lastError().isValid())
            return build.falha(q.lastError());
    }
    return true;
}

reporting::ReportKey LocalizacaoItens::chave()
{
    return chaveRelato(17, QStringLiteral("LOCALIZAÇÃO DE ITENS"));
}

// The texts in t are only printed; the rows must already have been filtered to match them. The
// Contrato column prints the contract's description, field Descreve, and the sector appears in the
// header line only.
report::Report LocalizacaoItens::relatorio(const reporting::Linhas &rows, const ItemKind &kind, const Textos &t,
                                           bool comValor)
{
    using namespace report;
    Report r = abreRelatorio(chave());
    r.orientation = QPageLayout::Landscape;
    const QString tipo = kind.letter == QLatin1Char('F')   ? QStringLiteral("FERRAMENTA")
                         : kind.letter == QLatin1Char('E') ? QStringLiteral("EPI")
                                                           : QStringLiteral("ITENS DIVERSOS");
    r.header.lines << QStringLiteral("Tipo do item: ") + tipo << QStringLiteral("Item: ") + t.item
                   << QStringLiteral("Setor: ") + t.setor << QStringLiteral("Gerência: ") + t.gerencia
                   << QStringLiteral("Contrato: ") + t.contrato << QStringLiteral("Período: ") + t.periodo;
    Section &s = r.addSection(rows.fonte());
    s.field(QStringLiteral("Dt Envio"), QStringLiteral("Data"), 0, 17, Align::Left, Format::Date)
        .field(QStringLiteral("Matrícula"), QStringLiteral("Matricula"), 17, 16)
        .field(QStringLiteral("Nome"), QStringLiteral("Empregado"), 33, 45)
        .field(QStringLiteral("Cód. Item"), QStringLiteral("Codigo"), 78, 16)
        .field(QStringLiteral("Descrição"), QStringLiteral("Nome"), 94, 50)
        .field(QStringLiteral("Nº Termo"), QStringLiteral("Documento"), 144, 14, Align::Right, Format::Integer)
        .field(QStringLiteral("Qtdade"), QStringLiteral("Quantidade"), 159, 14, Align::Right)
        .field(QStringLiteral("Contrato"), QStringLiteral("Descreve"), 175, 38)
        .field(QStringLiteral("Patrimônio"), QStringLiteral("patrimonio"), 214, 22);
    // The two value columns end at 258 + 24 = 282 and come last, so leaving them out moves none of
    // the others.
    if (comValor)
        s.field(QStringLiteral("Vl Unitário"), QStringLiteral("Valor"), 237, 20, Align::Right, Format::Money)
            .field(QStringLiteral("Vl total"), QStringLiteral("Total"), 258, 24, Align::Right, Format::Money);
    // Each total on its own line: the count, the quantity, the value when asked.
    s.totals.push_back(soma(QString(), 159, 14, Format::Integer, QStringLiteral("Nº Registros  ->")));
    // The count reads no field, hence the empty name given to soma; the operation is then set on
    // the total just added.
    s.totals.back().op = Total::Count;
    s.totals.push_back(soma(QStringLiteral("Quantidade"), 159, 14, Format::Text, QStringLiteral("Qtdade total -->")));
    s.totals.back().line = 1;
    if (comValor) {
        // The total starts further left than its column to make room for a longer figure, but ends
        // at the same edge: 250 + 32 = 282.
        s.totals.push_back(
            soma(QStringLiteral("Total"), 250, 32, Format::DollarParens2, QStringLiteral("Valor total -->")));
        s.totals.back().line = 2;
    }
    return r;
}

// Unlike the report, the workbook always carries the unit and total values, and it has a sector
// column and the contract's code. The twelve headings and the twelve values of each row go by
// position.
void LocalizacaoItens::planilha(const reporting::Linhas &rows, const ItemKind &kind, reporting::PlanilhaExport *out)
{
    out->titulo = QStringLiteral("LOCALIZAÇÃO DE ITENS");
    const QString tipo = kind.letter == QLatin1Char('F')   ? QStringLiteral("Ferramentas")
                         : kind.letter == QLatin1Char('E') ? QStringLiteral("EPIs")
                                                           : QStringLiteral("Itens diversos");
    out->filtros = {QStringLiteral("Tipo de Item: ") + tipo, QString()};
    out->cabecalhos = {QStringLiteral("Dt Envio"), QStringLiteral("Matrícula"), QStringLiteral("Nome"),
                       QStringLiteral("Código"),   QStringLiteral("Patrimônio"), QStringLiteral("Descrição"),
                       QStringLiteral("Nº termo"), QStringLiteral("Qtdade"),     QStringLiteral("Contrato"),
                       QStringLiteral("Setor"),    QStringLiteral("Vl Unitário"), QStringLiteral("Vl Total")};
    out->datas = sheet::DateMode::Value;
    out->linhas.clear();
    auto num = [](const QVariant &v) { return v.isNull() ? QVariant() : QVariant(v.toDouble()); };
    for (int i = 0; i < rows.size(); ++i) {
        auto val = [&](const char *c) { return rows.valor(i, QString::fromLatin1(c)); };
        out->linhas << QVector<QVariant>{val("Data"),
                                         val("Matricula").toString(),
                                         val("Empregado").toString(),
                                         val("Codigo").toString(),
                                         val("patrimonio").toString(),
                                         val("Nome").toString(),
                                         val("Documento").isNull() ? QVariant() : QVariant(val("Documento").toInt()),
                                         num(val("Quantidade")),
                                         val("Contrato").toString(),
                                         val("Setor").toString(),
                                         num(val("Valor")),
                                         num(val("Total"))};
    }
}

namespace {
// Runs a statement without binds and calls f once per row, with the query standing on that row. f
// must not move the query itself.
template <typename F>
bool lista(QSqlDatabase db, const QString &sql, F &&f)
{
    db::Query q(db);
    if (!q.run(sql))
        return false;
    while (q.next())
        f(q);
    // next gives false both at the end and on an error, so the error is what tells a complete list
    // from one cut short.
    return !q.lastError().isValid();
}
} // namespace

// The list is cleared before the query runs, so after a failure it is empty or partial, never the
// former one.
bool LocalizacaoItens::itens(QSqlDatabase db, const ItemKind &kind, QVector<Item> *out)
{
    out->clear();
    return lista(db, QStringLiteral("SELECT Codigo, Nome FROM %1 ORDER BY Nome").arg(kind.catalogue),
                 [out](db::Query &q) { out->push_back({q.value(0).toString(), q.value(1).toString()}); });
}

// Sectors come from the employees, not from the delivery rows. A NULL sector enters the list as an
// empty text.
bool LocalizacaoItens::setores(QSqlDatabase db, QStringList *out)
{
    out->clear();
    return lista(db, QStringLiteral("SELECT DISTINCT Setor FROM empregados ORDER BY Setor"),
                 [out](db::Query &q) { *out << q.value(0).toString(); });
}

bool LocalizacaoItens::gerencias(QSqlDatabase db, QStringList *out)
{
    out->clear();
    return lista(db, QStringLiteral("SELECT DISTINCT Turma FROM empregados ORDER BY Turma"),
                 [out](db::Query &q) { *out << q.value(0).toString(); });
}

// The contract is handed over as stored, without trimming, because coleta compares it exactly.
bool LocalizacaoItens::contratos(QSqlDatabase db, QVector<Item> *out)
{
    out->clear();
    return lista(db, QStringLiteral("SELECT Contrato, Descricao FROM contratos ORDER BY Contrato"),
                 [out](db::Query &q) { out->push_back({q.value(0).toString(), q.value(1).toString()}); });
}

} // namespace tav::stockreports
