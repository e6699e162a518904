/*
 * Reads rows of histmanut through one filtered statement, completes them with names from the
 * catalogues and employees, writes single corrections back, copies a row into manutencao and lays
 * rows out as a report. The column table in historyColumns ties these together: its order is the
 * order of the SELECT, of HistoryRow::values and of the index given to saveCell. Contador
 * identifies a row from reading to correcting or copying it. filter lists only rows whose Motivo
 * is one of three fixed texts, so normalise has to run first for rows with a null Motivo to
 * appear.
 */
#include "maintenance/reports/MaintenanceHistory.h"

#include "data/Db.h"

#include <QHash>
#include <algorithm>
#include <QPair>

namespace tav::maintenance {

// Adding or moving a column means changing the SELECT in filter and the fixed indices used there
// and in buildReport. The item's name has no stored column, so the SELECT holds a NULL in its
// place to keep the positions aligned.
const QVector<HistoryColumn> &historyColumns()
{
    static const QVector<HistoryColumn> cols = {
        {"Dt Entrada", "DataEntrada", QMetaType::QDate},   {"Hora", "Hora", QMetaType::QTime},
        {"Código", "Codigo", QMetaType::QString},          {"Nome do item", nullptr, QMetaType::QString},
        {"Tipo", "Tipo", QMetaType::QString},              {"Qtdade", "Quantidade", QMetaType::Double},
        {"Motivo", "Motivo", QMetaType::QString},          {"Empresa", "Firma", QMetaType::QString},
        {"Patrimônio", "Patrimonio", QMetaType::QString},  {"Matrícula", "Matricula", QMetaType::QString},
        {"NF Remessa", "NFRemessa", QMetaType::QString},   {"Prazo", "Prazo", QMetaType::Int},
        {"NFRem Dev", "NFRemessaDV", QMetaType::QString},  {"Dt Retorno", "DataDV", QMetaType::QDate},
        {"Hora Dev", "HoraDV", QMetaType::QTime},          {"Valor", "Valor", QMetaType::Double},
        {"Dt  Movto", "DataSaida", QMetaType::QDate},      {"Telefone", "Telefone", QMetaType::QString},
        {"Contato", "Contato", QMetaType::QString},
    };
    return cols;
}

// Each update touches only rows where its column is still NULL, so values already entered are
// kept. The two are independent: if one fails it adds nothing to the count and the other still
// runs.
int MaintenanceHistory::normalise()
{
    int changed = 0;
    db::Query a(m_db);
    if (a.run(QStringLiteral("UPDATE histmanut SET Motivo = 'Transferência para manutenção' WHERE Motivo IS NULL")))
        changed += a.numRowsAffected();
    db::Query b(m_db);
    if (b.run(QStringLiteral("UPDATE histmanut SET DataSaida = DataEntrada WHERE DataSaida IS NULL")))
        changed += b.numRowsAffected();
    return changed;
}

// Works in two passes: the history rows first, then item names, units and employee names filled in
// from lookup tables held in memory.
QVector<HistoryRow> MaintenanceHistory::filter(const HistoryFilter &f, bool withTexts, int limit, int offset) const
{
    QVector<HistoryRow> rows;
    // This first condition leaves out rows without an item code.
    QStringList where{QStringLiteral("h.Codigo IS NOT NULL")};
    QVariantMap b;
    whereFirm(where, b, QStringLiteral("h.Firma"), f.fornecedor);
    // With only one valid date the period is ignored altogether. BETWEEN includes both end days.
    if (f.inicio.isValid() && f.fim.isValid()) {
        where << QStringLiteral("h.DataEntrada BETWEEN :ini AND :fim");
        b.insert("ini", f.inicio);
        b.insert("fim", f.fim);
    }
    // No event ticked means the same as all three ticked, which also keeps the OR list below from
    // being empty and breaking the statement.
    bool irr = f.irrecuperaveis, ret = f.retornos, env = f.envios;
    if (!irr && !ret && !env)
        irr = ret = env = true;
    // The alternatives are joined inside parentheses because AND binds tighter than OR; without
    // them the firm, period and item conditions would apply to only some of the events. The texts
    // must match the stored Motivo, including the one normalise writes.
    QStringList motivos;
    if (irr)
        motivos << QStringLiteral("h.Motivo = 'Envio Irrecuperável'");
    if (ret)
        motivos << QStringLiteral("h.Motivo = 'Retorna ao estoque'");
    if (env)
        motivos << QStringLiteral("h.Motivo = 'Transferência para manutenção'");
    where << QLatin1Char('(') + motivos.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    whereItem(where, b, QStringLiteral("h"), f.codigo, f.tipo, f.patrimonio);
    // Motivo descending puts a sending (T) before a return (R) and a write-off (E) of the same
    // day. Contador comes last to settle ties, so that pages read by separate statements neither
    // repeat nor skip rows.
    const QString order = f.porCodigo ? QStringLiteral("h.Codigo, h.DataEntrada, h.Motivo DESC, h.Contador")
                                      : QStringLiteral("h.Firma, h.DataEntrada, h.Motivo DESC, h.Contador");
    // When the long texts are not wanted, two NULLs take their place, so the result positions read
    // below are the same in both cases.
    const QString sql = QStringLiteral(
        "SELECT h.Contador, h.DataEntrada, h.Hora, h.Codigo, NULL, h.Tipo, "
        "h.Quantidade, h.Motivo, h.Firma, h.Patrimonio, h.Matricula, h.NFRemessa, h.Prazo, h.NFRemessaDV, h.DataDV, "
        "h.HoraDV, h.Valor, h.DataSaida, h.Telefone, h.Contato, NULL, NULL, %3 "
        "FROM histmanut h "
        "WHERE %1 ORDER BY %2%4")
                            .arg(where.join(QStringLiteral(" AND ")), order,
                                 withTexts ? QStringLiteral("h.Defeito, h.servtroca") : QStringLiteral("NULL, NULL"),
                                 limit > 0 ? QStringLiteral(" LIMIT :lim OFFSET :off") : QString());
    // The two binds are added only when the statement has their placeholders. A negative offset
    // counts as 0.
    if (limit > 0) {
        b.insert("lim", limit);
        b.insert("off", std::max(0, offset));
    }
    db::Query q(m_db);
    q.setForwardOnly(true);
    if (!q.run(sql, b))
        return rows;
    // With 19 columns, position 0 is Contador, 1 to 19 are the values, 20 is the unit, and 22 and
    // 23 are the long texts; position 21 is not read.
    const int n = historyColumns().size();
    while (q.next()) {
        HistoryRow r;
        r.contador = q.value(0).toInt();
        r.values.resize(n);
        for (int i = 0; i < n; ++i)
            r.values[i] = q.value(1 + i);
        r.unidade = q.value(1 + n).toString();
        r.defeito = longText(q.value(3 + n));
        r.servtroca = longText(q.value(4 + n));
        rows.push_back(r);
    }
    // The names apart, from the three catalogues and the employees: joined per row
    // they cost more than the whole list.
    if (!rows.isEmpty()) {
        // The kind letter is part of the key because the same code can exist in more than one
        // catalogue: "F00000123" and "E00000123" are different items. A catalogue that cannot be
        // read only leaves its names and units blank; the list is still returned.
        QHash<QString, QPair<QString, QString>> items; // kind letter + code: name, unit
        for (const ItemKind *k : itemkind::all()) {
            db::Query c(m_db);
            c.setForwardOnly(true);
            if (c.run(QStringLiteral("SELECT Codigo, Nome, Unidade FROM %1").arg(k->catalogue)))
                while (c.next())
                    items.insert(QString(k->letter) + c.value(0).toString(), {c.value(1).toString(), c.value(2).toString()});
        }
        QHash<QString, QString> names;
        db::Query e(m_db);
        e.setForwardOnly(true);
        if (e.run(QStringLiteral("SELECT Matricula, Nome FROM empregados")))
            while (e.next())
                names.insert(e.value(0).toString(), e.value(1).toString());
        // Positions in the column table, to be changed together with it.
        const int codigo = 2, nome = 3, tipo = 4, mat = 9; // historyColumns()
        for (HistoryRow &r : rows) {
            // The stored kind is trimmed and put in upper case to match the catalogue's letter,
            // while the code is compared exactly as stored. Without a match the name stays NULL
            // and the unit empty.
            const auto it = items.constFind(r.values[tipo].toString().trimmed().toUpper() + r.values[codigo].toString());
            if (it != items.constEnd()) {
                r.values[nome] = it->first;
                r.unidade = it->second;
            }
            // An unknown registration gives an empty name.
            r.empregado = names.value(r.values[mat].toString());
        }
    }
    return rows;
}

bool MaintenanceHistory::saveCell(int contador, int column, const QVariant &value, QString *error)
{
    // Stops a computed column such as the item's name from being written, and guards the index
    // used below. error is left untouched in this case.
    if (column < 0 || column >= historyColumns().size() || !historyColumns()[column].column)
        return false;
    const HistoryColumn &c = historyColumns()[column];
    QVariant v = value;
    // Text that cannot be converted to the column's type is stored as NULL: "abc" typed into Prazo
    // clears it, and the call can still return true.
    if (v.isValid() && !v.isNull() && !v.convert(QMetaType(c.type)))
        v = QVariant(QMetaType(c.type));
    // An emptied text cell is stored as NULL rather than as an empty string.
    if (c.type == QMetaType::QString && v.toString().isEmpty())
        v = QVariant(QMetaType(QMetaType::QString));
    db::Query q(m_db);
    // The column name comes from the fixed table above, never from input.
    if (!q.run(QStringLiteral("UPDATE histmanut SET %1 = :v WHERE Contador = :c").arg(QLatin1String(c.column)),
               {{"v", v}, {"c", contador}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    // No row with this Contador also gives false, but with error left unset, since the statement
    // itself succeeded.
    return q.numRowsAffected() == 1;
}

// The copy is made inside the database by a single statement, so the long texts go along even when
// the listed row was read without them. Motivo and Contador are not carried over.
bool MaintenanceHistory::copyBack(int contador, QString *error)
{
    // Columns are paired by position, not by name: Firma goes into NomeFirma. A column added to
    // one list needs its partner at the same place in the other.
    db::Query q(m_db);
    // A missing time becomes 00:00 and a missing number 0, as the copy always did.
    if (!q.run(QStringLiteral(
                   "INSERT INTO manutencao (Codigo, Matricula, DataEntrada, DataSaida, DataDV, Hora, HoraDV, Defeito, "
                   "servtroca, NomeFirma, Quantidade, Prazo, NFRemessa, Valor, Patrimonio, Contato, Telefone, Tipo) "
                   "SELECT Codigo, Matricula, DataEntrada, DataSaida, DataDV, COALESCE(Hora, '00:00:00'), "
                   "COALESCE(HoraDV, '00:00:00'), Defeito, servtroca, Firma, COALESCE(Quantidade, 0), "
                   "COALESCE(Prazo, 0), NFRemessa, COALESCE(Valor, 0), Patrimonio, Contato, Telefone, Tipo "
                   "FROM histmanut WHERE Contador = :c"),
               {{"c", contador}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    // When the history row is gone the SELECT yields nothing, nothing is inserted, and the result
    // is false without an error text.
    return q.numRowsAffected() == 1;
}

std::optional<QString> MaintenanceHistory::itemName(const ItemKind &kind, const QString &codigo) const
{
    return catalogueName(m_db, kind, codigo);
}

// The rows should come from filter with withTexts set; otherwise the defect and service lines have
// no text to print. Nothing is sorted here: rows keep the order they are given in.
report::Report MaintenanceHistory::buildReport(const QVector<HistoryRow> &rows, const QString &periodo,
                                               bool mostraDefeito)
{
    using namespace report;
    Report r;
    r.name = QStringLiteral("Relato");
    r.orientation = QPageLayout::Landscape;
    r.header.title = QStringLiteral("HISTÓRICO DE MOVIMENTAÇÃO DE MANUTENÇÃO");
    r.header.lines << periodo;
    // Each data row below lists its values in exactly this order. The cells find them by these
    // names, so a value out of place would print under another heading.
    const QStringList fields = {"Patrimonio", "DataEntrada", "NFRemessa", "Hora", "Tipo", "Codigo", "Nome",
                                "DataSaida", "HoraDV", "Quantidade", "Unidade", "Valor", "DataDV", "NFRemessaDV",
                                "Prazo", "Motivo", "Matricula", "Empregado", "Defeito", "servtroca", "Firma",
                                "Contato", "Telefone"};
    QVector<Values> data;
    data.reserve(rows.size());
    const auto &cols = historyColumns();
    // Finds a value by its stored column name, so the report does not depend on the column order.
    // A name not in the table gives an empty value. The item's name has no stored column and is
    // therefore taken by its index, 3.
    auto at = [&](const HistoryRow &h, const char *column) {
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i].column && qstrcmp(cols[i].column, column) == 0)
                return h.values[i];
        return QVariant();
    };
    for (const HistoryRow &h : rows) {
        data.push_back({at(h, "Patrimonio"), at(h, "DataEntrada"), at(h, "NFRemessa"), at(h, "Hora"), at(h, "Tipo"),
                        at(h, "Codigo"), h.values[3], at(h, "DataSaida"), at(h, "HoraDV"), at(h, "Quantidade"),
                        h.unidade, at(h, "Valor"), at(h, "DataDV"), at(h, "NFRemessaDV"), at(h, "Prazo"),
                        at(h, "Motivo"), at(h, "Matricula"), h.empregado, h.defeito, h.servtroca, at(h, "Firma"),
                        at(h, "Contato"), at(h, "Telefone")});
    }
    Section &s = r.addSection(std::make_shared<ListRowSource>(fields, data));
    s.ruleBetweenRecords = true;
    // Positions and widths are in millimetres. The headings and the first line of cells repeat the
    // same offsets, so moving a column means changing both; the last one, Valor, ends at 226 + 24
    // = 250.
    s.column("Patrimônio", 0, 22).column("Data", 22, 18).column("NF remessa", 40, 18).column("Hora", 58, 10)
        .column("Tipo", 68, 8).column("Código", 76, 16).column("Descrição/Motivo", 92, 70)
        .column("Dt Mvtº", 162, 18).column("Hora", 180, 10).column("Qtdade", 190, 16, Align::Right)
        .column("Unidade", 208, 16).column("Valor", 226, 24, Align::Right);
    s.cell("Patrimonio", 0, 22).cell("DataEntrada", 22, 18, Align::Left, Format::Date)
        .cell("NFRemessa", 40, 18).cell("Hora", 58, 10, Align::Left, Format::Time).cell("Tipo", 68, 7)
        .cell("Codigo", 76, 16).cell("Nome", 92, 70).cell("DataSaida", 162, 18, Align::Left, Format::Date)
        .cell("HoraDV", 180, 10, Align::Left, Format::Time).cell("Quantidade", 190, 16, Align::Right, Format::Integer)
        .cell("Unidade", 208, 16).cell("Valor", 226, 24, Align::Right, Format::Money);
    // The second line reuses the offsets of the first: the return date and its invoice stand under
    // the sending ones, and Motivo under the item's name, which is why that heading reads
    // "Descrição/Motivo".
    s.cell("DataDV", 22, 18, Align::Left, Format::Date, 1).cell("NFRemessaDV", 40, 18, Align::Left, Format::Text, 1)
        .cell("HoraDV", 58, 10, Align::Left, Format::Time, 1).cell("Motivo", 92, 70, Align::Left, Format::Text, 1);
    // This cell carries its own caption because no column heading covers it.
    Cell prazo;
    prazo.field = QStringLiteral("Prazo");
    prazo.caption = QStringLiteral("Prazo..... ");
    prazo.line = 1;
    prazo.format = Format::Integer;
    s.add(prazo.at(162, 40));
    Cell emp;
    emp.caption = QStringLiteral("Empregado: ");
    // Number and name are joined when the record is printed; for an unknown employee only the
    // number shows.
    emp.value = [](const Record &rec) {
        return QVariant(rec.value(QStringLiteral("Matricula")).toString() + QStringLiteral("  ")
                        + rec.value(QStringLiteral("Empregado")).toString());
    };
    emp.line = 2;
    s.add(emp.at(0, 160));
    int line = 3;
    if (mostraDefeito) {
        Cell d;
        d.field = QStringLiteral("Defeito");
        d.caption = QStringLiteral("DEFEITO: ");
        d.line = line++;
        d.wrap = true;
        s.add(d.at(0, 250));
    }
    Cell serv;
    serv.field = QStringLiteral("servtroca");
    serv.caption = QStringLiteral("SERVIÇOS E TROCAS REALIZADAS: ");
    serv.line = line;
    serv.wrap = true;
    s.add(serv.at(0, 250));

    Group g;
    // Only the filter's order by firm puts all the rows of one firm together; in the order by item
    // code, rows of different firms can alternate.
    g.key = [](const Record &rec) { return rec.value(QStringLiteral("Firma")); };
    g.header = [](const Record &rec) {
        // The three texts are filled in by one arg call, so a "%2" inside a firm's name is printed
        // as it is and not taken for a placeholder.
        return QStringLiteral("Empresa: %1    Contato: %2    Telefone: %3")
            .arg(rec.value(QStringLiteral("Firma")).toString(), rec.value(QStringLiteral("Contato")).toString(),
                 rec.value(QStringLiteral("Telefone")).toString());
    };
    Total t;
    t.field = QStringLiteral("Valor");
    // Same offset and width as the Valor column, so the firm's total stands under the amounts it
    // adds up.
    t.xMm = 226;
    t.widthMm = 24;
    t.format = Format::Money;
    t.label = QStringLiteral("Total para a empresa ..................");
    t.labelWidthMm = 70;
    g.totals.push_back(t);
    s.groups.push_back(g);
    return r;
}

} // namespace tav::maintenance
