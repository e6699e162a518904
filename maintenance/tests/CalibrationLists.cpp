/*
 * Reads test and calibration rows from the database and lays them out as printable reports. The
 * kind picks the table and the catalogue that supplies the item names; the SQL is otherwise
 * shared. Both queries end in read, which relies on the column order of kColumns, and both report
 * builders start from source, which offers the rows under the names in kFields. Querying and
 * layout keep no state between them, so a caller must give both steps the same kind and the same
 * list or date choice for titles and columns to suit the rows.
 */
#include "maintenance/tests/CalibrationLists.h"

#include "data/Db.h"

namespace tav::maintenance {
namespace {

// This name and the catalogue's are put into the SQL text itself, where a bound value cannot
// stand, so they must remain fixed literals.
QString table(CalibrationKind k) { return k == CalibrationKind::Afericao ? QStringLiteral("afericao") : QStringLiteral("testes"); }
QString catalogue(CalibrationKind k) { return k == CalibrationKind::Afericao ? QStringLiteral("itens") : QStringLiteral("epi"); }

// The order is a contract with read, which takes the values by position. Each query must name the
// main table a and the catalogue c.
const char *kColumns = "a.Codigo, c.Nome, a.Patrimonio, a.Reponsavel, a.Observacao, a.Data, a.DataPrevista, "
                       "a.DataIda, a.Hora, a.HoraIda";

// A NULL date or time becomes an invalid QDate or QTime, which source later tests for. A code
// missing from the catalogue leaves nome empty.
QVector<CalibrationRow> read(db::Query &q)
{
    QVector<CalibrationRow> rows;
    while (q.next()) {
        CalibrationRow r;
        r.codigo = q.value(0).toString();
        r.nome = q.value(1).toString();
        r.patrimonio = q.value(2).toString();
        r.reponsavel = q.value(3).toString();
        // The notes may arrive as bytes instead of text, depending on the column type and driver;
        // bytes are decoded as UTF-8.
        r.observacao = q.value(4).typeId() == QMetaType::QByteArray ? QString::fromUtf8(q.value(4).toByteArray())
                                                                     : q.value(4).toString();
        r.data = q.value(5).toDate();
        r.dataPrevista = q.value(6).toDate();
        r.dataIda = q.value(7).toDate();
        r.hora = q.value(8).toTime();
        r.horaIda = q.value(9).toTime();
        rows.push_back(r);
    }
    return rows;
}

// The names match, position by position, the values that source pushes for a row. The reports look
// fields up by these names, so a change here must be made in source and in the layouts as well.
const QStringList kFields = {"Codigo", "Nome", "Patrimonio", "Reponsavel", "Observacao", "Data", "DataPrevista", "Hora"};

// An invalid date or time is passed on as an empty QVariant, so the report sees no value. DataIda
// and HoraIda are not handed over, so a layout cannot use them.
std::shared_ptr<report::RowSource> source(const QVector<CalibrationRow> &rows)
{
    QVector<report::Values> v;
    v.reserve(rows.size());
    for (const CalibrationRow &r : rows)
        v.push_back({r.codigo, r.nome, r.patrimonio, r.reponsavel, r.observacao,
                     r.data.isValid() ? QVariant(r.data) : QVariant(),
                     r.dataPrevista.isValid() ? QVariant(r.dataPrevista) : QVariant(),
                     r.hora.isValid() ? QVariant(r.hora) : QVariant()});
    return std::make_shared<report::ListRowSource>(kFields, v);
}

} // namespace

// The chosen date serves both as filter and as sort key. With allPeriod the dates given are
// ignored and rows without a date are included; otherwise both end days count and a NULL date
// drops the row. A failed query gives an empty list, just like a period without rows.
QVector<CalibrationRow> calibrationRecord(QSqlDatabase db, CalibrationKind kind, RecordDate by, bool allPeriod,
                                          const QDate &inicio, const QDate &fim)
{
    const QString col = by == RecordDate::Realizada ? QStringLiteral("a.Data") : QStringLiteral("a.DataPrevista");
    QString sql = QStringLiteral("SELECT %1 FROM %2 a LEFT JOIN %3 c ON c.Codigo = a.Codigo")
                      .arg(QLatin1String(kColumns), table(kind), catalogue(kind));
    QVariantMap b;
    if (!allPeriod) {
        sql += QStringLiteral(" WHERE %1 BETWEEN :ini AND :fim").arg(col);
        b = {{"ini", inicio}, {"fim", fim}};
    }
    // The person comes first because calibrationRecordReport groups on that field and takes the
    // rows in this order. Within one person the latest date leads.
    sql += QStringLiteral(" ORDER BY a.Reponsavel, %1 DESC, a.Codigo, a.Patrimonio").arg(col);
    db::Query q(db);
    if (!q.run(sql, b))
        return {};
    return read(q);
}

// The period applies only to Realizados and Programados, and hoje only to Vencidos. A row without
// an asset number matches nothing in irrecuperavel and so stays in. The LEFT JOIN keeps rows whose
// code is not in the catalogue.
QVector<CalibrationRow> calibrationList(QSqlDatabase db, CalibrationKind kind, CalibrationList list,
                                        const QDate &inicio, const QDate &fim, const QDate &hoje)
{
    // An irrecoverable asset number is left out whatever its code or kind.
    const QString notLost = QStringLiteral(
        "NOT EXISTS (SELECT 1 FROM irrecuperavel i WHERE i.Patrimonio = a.Patrimonio)");
    QString sql;
    QVariantMap b;
    switch (list) {
    case CalibrationList::Realizados:
        sql = QStringLiteral("SELECT %1 FROM %2 a LEFT JOIN %3 c ON c.Codigo = a.Codigo WHERE a.Data BETWEEN :ini "
                             "AND :fim AND %4 ORDER BY a.Data, a.Codigo, a.Patrimonio");
        b = {{"ini", inicio}, {"fim", fim}};
        break;
    case CalibrationList::Programados:
        sql = QStringLiteral("SELECT %1 FROM %2 a LEFT JOIN %3 c ON c.Codigo = a.Codigo WHERE a.DataPrevista "
                             "BETWEEN :ini AND :fim AND %4 ORDER BY a.DataPrevista, a.Codigo, a.Patrimonio");
        b = {{"ini", inicio}, {"fim", fim}};
        break;
    // With today 10 March, a unit planned for 1 March is listed, but not if another row plans it
    // for 5 April. A second row for 8 March does not clear it, and both are listed. A plan for
    // today itself is neither overdue nor enough to clear an older one.
    case CalibrationList::Vencidos:
        // Planned before today, and the unit not planned again for later than today.
        sql = QStringLiteral("SELECT DISTINCT %1 FROM %2 a LEFT JOIN %3 c ON c.Codigo = a.Codigo "
                             "WHERE a.DataPrevista < :hoje AND %4 AND NOT EXISTS (SELECT 1 FROM %2 n WHERE "
                             "n.Codigo = a.Codigo AND n.Patrimonio = a.Patrimonio AND n.DataPrevista > a.DataPrevista "
                             "AND n.DataPrevista > :hoje) ORDER BY a.DataPrevista, a.Codigo, a.Patrimonio");
        b = {{"hoje", hoje}};
        break;
    }
    // All places are filled in one call, so the repeated %2 of the overdue query gets the same
    // table twice, and inserted text is not searched for further places.
    sql = sql.arg(QLatin1String(kColumns), table(kind), catalogue(kind), notLost);
    db::Query q(db);
    if (!q.run(sql, b))
        return {};
    QVector<CalibrationRow> rows = read(q);
    // DISTINCT cannot merge these rows, because the notes are among the selected columns. Of
    // neighbouring rows that differ only in the notes, the first is kept with its own note.
    if (list == CalibrationList::Vencidos) {
        // Rows equal in every listed column come out once (the notes are not listed).
        QVector<CalibrationRow> once;
        for (const CalibrationRow &r : rows) {
            const bool dup = !once.isEmpty() && once.last().codigo == r.codigo && once.last().patrimonio == r.patrimonio
                             && once.last().dataPrevista == r.dataPrevista && once.last().data == r.data
                             && once.last().hora == r.hora && once.last().dataIda == r.dataIda
                             && once.last().horaIda == r.horaIda && once.last().reponsavel == r.reponsavel;
            if (!dup)
                once.push_back(r);
        }
        rows = once;
    }
    return rows;
}

// The date choice affects only the title; both dates are printed either way. The rows are not
// sorted or filtered here.
report::Report calibrationRecordReport(CalibrationKind kind, RecordDate by, const QVector<CalibrationRow> &rows,
                                       const QString &periodo)
{
    using namespace report;
    const bool testes = kind == CalibrationKind::Teste;
    Report r;
    r.name = testes ? QStringLiteral("RelTestes") : QStringLiteral("RelAfere");
    if (testes)
        r.header.title = by == RecordDate::Realizada ? QStringLiteral("RELAÇÃO DE TESTES REALIZADOS")
                                                     : QStringLiteral("RELAÇÃO DE TESTES PREVISTOS");
    else
        r.header.title = by == RecordDate::Realizada ? QStringLiteral("RELAÇÃO DE AFERIÇÕES REALIZADAS")
                                                     : QStringLiteral("RELAÇÃO DE AFERIÇÕES PREVISTOS");
    r.header.lines << periodo;
    Section &s = r.addSection(source(rows));
    s.ruleBetweenRecords = true;
    // Headings and cells are placed separately, so their positions and widths must be changed
    // together: Patrimonio, for example, starts at 100 and is 30 wide in both, and the next column
    // starts at 130.
    s.column(QStringLiteral("Código"), 0, 20)
        .column(testes ? QStringLiteral("Descrição do EPI") : QStringLiteral("Descrição da ferramenta"), 20, 80)
        .column(QStringLiteral("Patrimônio"), 100, 30)
        .column(testes ? QStringLiteral("Último teste") : QStringLiteral("Últ Aferição"), 130, 25)
        .column(testes ? QStringLiteral("Próx Teste") : QStringLiteral("Próx Aferição"), 155, 25);
    s.cell("Codigo", 0, 20).cell("Nome", 20, 80).cell("Patrimonio", 100, 30)
        .cell("Data", 130, 25, Align::Left, Format::Date).cell("DataPrevista", 155, 25, Align::Left, Format::Date);
    Cell obs;
    obs.field = QStringLiteral("Observacao");
    obs.caption = QStringLiteral("Observação: ");
    // The notes start at 0 and are 190 wide, so they need a line of their own to keep clear of the
    // cells above, and they wrap when long.
    obs.line = 1;
    obs.wrap = true;
    s.add(obs.at(0, 190));
    Group g;
    g.key = [](const Record &rec) { return rec.value(QStringLiteral("Reponsavel")); };
    g.header = [](const Record &rec) {
        return QStringLiteral("Responsável: ") + rec.value(QStringLiteral("Reponsavel")).toString();
    };
    s.groups.push_back(g);
    return r;
}

// Vencidos leaves the switch and takes the return at the end, which gives every path a result.
// RelTestes is also the name calibrationRecordReport gives its report on tests.
ListReportKey calibrationListKey(CalibrationKind kind, CalibrationList list)
{
    const bool t = kind == CalibrationKind::Teste;
    switch (list) {
    case CalibrationList::Realizados:
        return t ? ListReportKey{"RelTestes", "RELAÇÃO DE TESTES REALIZADOS"}
                 : ListReportKey{"RelAfericao", "RELAÇÃO DE AFERIÇÕES REALIZADAS"};
    case CalibrationList::Programados:
        return t ? ListReportKey{"RelTestesP", "RELAÇÃO DE TESTES PROGRAMADOS"}
                 : ListReportKey{"RelAfericaoP", "RELAÇÃO DE AFERIÇÕES PROGRAMADAS"};
    case CalibrationList::Vencidos:
        break;
    }
    return t ? ListReportKey{"TestesVencida", "RELAÇÃO DE TESTES VENCIDOS"}
             : ListReportKey{"AferiVencida", "RELAÇÃO DE AFERIÇÕES VENCIDAS"};
}

report::Report calibrationListReport(CalibrationKind kind, CalibrationList list, const QVector<CalibrationRow> &rows,
                                     const QString &periodo)
{
    using namespace report;
    const ListReportKey key = calibrationListKey(kind, list);
    Report r;
    r.name = key.nome;
    r.header.title = key.titulo;
    // The overdue list is measured against today, not a period, so periodo is ignored for it and
    // the default orientation is kept.
    if (list != CalibrationList::Vencidos) {
        r.orientation = QPageLayout::Landscape;
        r.header.lines << periodo;
    }
    Section &s = r.addSection(source(rows));
    if (list == CalibrationList::Realizados) {
        s.field(QStringLiteral("DATA"), "Data", 0, 22, Align::Left, Format::Date)
            .field(QStringLiteral("HORA"), "Hora", 22, 14, Align::Left, Format::Time)
            .field(QStringLiteral("CÓDIGO"), "Codigo", 36, 20)
            .field(QStringLiteral("PATRIMÔNIO"), "Patrimonio", 56, 30)
            .field(QStringLiteral("NOME DO ITEM"), "Nome", 86, 100)
            .field(QStringLiteral("RESPONSÁVEL"), "Reponsavel", 186, 80);
    } else {
        // Here DATA is the planned date, not the date carried out. The overdue list drops the
        // person and widens the name, ending at 72 + 120 = 192; the planned list goes on to 172 +
        // 80 = 252, hence its landscape page.
        s.field(QStringLiteral("DATA"), "DataPrevista", 0, 22, Align::Left, Format::Date)
            .field(QStringLiteral("CÓDIGO"), "Codigo", 22, 20)
            .field(QStringLiteral("PATRIMÔNIO"), "Patrimonio", 42, 30)
            .field(QStringLiteral("NOME DO ITEM"), "Nome", 72, list == CalibrationList::Vencidos ? 120 : 100);
        if (list == CalibrationList::Programados)
            s.field(QStringLiteral("RESPONSÁVEL"), "Reponsavel", 172, 80);
    }
    return r;
}

} // namespace tav::maintenance
