/*
 * Reads the items sent to maintenance, saves corrections to single cells and builds the printed
 * list, the forwarding note and the return note. The table in reportsColumns ties it together:
 * filter fills each row's values in its order, saveCell takes the table column and type from it,
 * and noteData finds values through it. Rows from filter pass through noteData to become named
 * fields, which the report sections print. A correction to quantity, code, type or exit date
 * changes what the row holds out of stock, so saveCell moves the stock in the same transaction as
 * the row.
 */
#include "maintenance/reports/MaintenanceReports.h"

#include "data/Db.h"
#include "stock/core/StockService.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tav::maintenance {
namespace {

// Shown when a row has gone, or no longer holds what was read before the transaction; filtering
// again brings the current state.
const QString kRowChanged =
    QStringLiteral("Este registro foi alterado ou excluído em outra estação. Filtre a lista novamente.");

report::Style points(double pt)
{
    report::Style s;
    s.pointSize = pt;
    return s;
}


// Position of a table column within a row's values. Descriptions without a table column are
// skipped, so the item name and telephone cannot be found this way. An unknown name gives -1,
// which saveCell refuses and which a lookup with value() turns into an empty value.
int columnIndex(const char *column)
{
    const auto &cols = reportsColumns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].column && qstrcmp(cols[i].column, column) == 0)
            return i;
    return -1;
}

// What a row holds out of stock: nothing once DataSaida is filled.
struct Holding {
    QString codigo, tipo, local;
    double quantidade = 0;
    // Only whether the date is filled matters for stock, not which day it is.
    bool dataSaida = false;
    const ItemKind *kind() const { return itemkind::fromLetter(tipo); }
    // An open row of 10 holds 10; the same row with an exit date holds 0, though its quantity is
    // still recorded.
    double held() const { return dataSaida ? 0 : quantidade; }
    // Compares everything a stock move depends on, so that saveCell can tell whether another
    // station changed the row. The quantity is compared with a small tolerance because it is a
    // floating point number.
    bool operator==(const Holding &o) const
    {
        return codigo == o.codigo && tipo == o.tipo && local == o.local && dataSaida == o.dataSaida
               && std::abs(quantidade - o.quantidade) < 1e-9;
    }
};

// Returns nothing both when the query fails and when the row does not exist; err is filled only in
// the first case, which is how a caller tells them apart. The lock is of use only inside a
// transaction, as it lasts until that ends.
std::optional<Holding> readHolding(QSqlDatabase db, int cont, bool lock, QSqlError *err)
{
    db::Query q(db);
    QString sql = QStringLiteral("SELECT Codigo, Tipo, Local, COALESCE(Quantidade, 0), DataSaida IS NOT NULL "
                                 "FROM manutencao WHERE Cont = :c");
    if (lock)
        sql += QStringLiteral(" FOR UPDATE");
    if (!q.run(sql, {{"c", cont}})) {
        if (err)
            *err = q.lastError();
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    // The type letter is trimmed and put in capitals, so a stored "f " is treated as "F" when
    // kinds are looked up and holdings compared. A null quantity has already become 0 in the
    // query.
    return Holding{q.value(0).toString(), q.value(1).toString().trimmed().toUpper(), q.value(2).toString(),
                   q.value(3).toDouble(), q.value(4).toBool()};
}

// Any value of which other than "cnpj" yields the caption for the district.
QString firmCaption(bool portugal, const char *which)
{
    if (qstrcmp(which, "cnpj") == 0)
        return portugal ? QStringLiteral("NIF ") : QStringLiteral("CNPJ nº ");
    return portugal ? QStringLiteral("Local: ") : QStringLiteral("Bairro: ");
}

// Turns rows into the named fields the sections print. Names and values are matched by position,
// 28 of each, so a new field has to be inserted at the same place in both lists. The firm's
// details and the long texts come from their own members, not from values.
QVector<report::Values> noteData(const QVector<ReportsRow> &rows, QStringList *fields)
{
    *fields = {"Codigo", "Nome", "Patrimonio", "DataEntrada", "Hora", "NFRemessa", "Quantidade", "Valor",
               "DataSaida", "HoraDV", "NFRemessaDV", "Defeito", "servtroca", "NomeFirma", "Telefone", "Fax",
               "Endereco", "Bairro", "Cidade", "UF", "CEP", "CNPJ", "IE", "Email", "DataDV", "Tipo", "Contato",
               "Prazo"};
    QVector<report::Values> data;
    data.reserve(rows.size());
    // Looks values up by table column instead of by number, so reordering reportsColumns does not
    // disturb them. The item name has no table column and is read at index 8 below, which does
    // depend on the order.
    auto v = [](const ReportsRow &r, const char *c) { return r.values.value(columnIndex(c)); };
    for (const ReportsRow &r : rows)
        data.push_back({v(r, "Codigo"), r.values.value(8), v(r, "Patrimonio"), v(r, "DataEntrada"), v(r, "Hora"),
                        v(r, "NFRemessa"), v(r, "Quantidade"), v(r, "Valor"), v(r, "DataSaida"), v(r, "HoraDV"),
                        v(r, "NFRemessaDV"), r.defeito, r.servtroca, v(r, "NomeFirma"), r.firma.telefone,
                        r.firma.fax, r.firma.endereco, r.firma.bairro, r.firma.cidade, r.firma.estado, r.firma.cep,
                        r.firma.cnpj, r.firma.inscricao, r.firma.email, v(r, "DataDV"), v(r, "Tipo"),
                        v(r, "Contato"), v(r, "Prazo")});
    return data;
}

// Adds two wrapped texts over the full width, on the given record line and the one after it. The
// caller must pass the first line not used by its own cells.
void addBlocks(report::Section &s, int line, double width)
{
    using namespace report;
    Cell d;
    d.field = QStringLiteral("Defeito");
    d.caption = QStringLiteral("DEFEITO: ");
    d.line = line;
    d.wrap = true;
    s.add(d.at(0, width));
    Cell serv;
    serv.field = QStringLiteral("servtroca");
    serv.caption = QStringLiteral("SERVIÇOS E TROCAS: ");
    serv.line = line + 1;
    serv.wrap = true;
    s.add(serv.at(0, width));
}

// The firm of the row being printed, in three header lines.
void addFirmGroups(report::Section &s, bool portugal, bool bold)
{
    using namespace report;
    auto f = [](const Record &r, const char *n) { return r.value(QString::fromLatin1(n)).toString(); };
    // The three groups share one key, so their headers change together when the firm changes. Rows
    // of a firm must be adjacent for this, which filter ensures by ordering on NomeFirma first.
    const ValueFn key = [](const Record &r) { return r.value(QStringLiteral("NomeFirma")); };
    const Style st = bold ? Style::bolded(8) : points(8);
    Group a;
    a.key = key;
    a.headerStyle = st;
    a.header = [f](const Record &r) {
        return QStringLiteral("Fornecedor: %1    Telefone: %2    Fax: %3")
            .arg(f(r, "NomeFirma"), f(r, "Telefone"), f(r, "Fax"));
    };
    Group b;
    b.key = key;
    b.headerStyle = st;
    // The lambdas keep copies of f and portugal, because they are called after this function has
    // returned.
    b.header = [f, portugal](const Record &r) {
        return QStringLiteral("Endereço: %1    %2%3    Cidade: %4    UF: %5    CEP: %6")
            .arg(f(r, "Endereco"), firmCaption(portugal, "bairro"), f(r, "Bairro"), f(r, "Cidade"), f(r, "UF"),
                 f(r, "CEP"));
    };
    Group c;
    c.key = key;
    c.headerStyle = st;
    c.header = [f, portugal](const Record &r) {
        return QStringLiteral("%1%2    IE: %3    E-mail: %4")
            .arg(firmCaption(portugal, "cnpj"), f(r, "CNPJ"), f(r, "IE"), f(r, "Email"));
    };
    s.groups.push_back(a);
    s.groups.push_back(b);
    s.groups.push_back(c);
}

// The drawing runs only when the band is painted, so both captions are captured by value. The
// lowest text starts at 21 mm and is 5 mm high, ending at 26 within the 28 mm band; anything added
// below needs a taller band.
report::Band signatures(const QString &left, const QString &right)
{
    report::Band b;
    b.heightMm = 28;
    b.paint = [left, right](const report::BandContext &c) {
        QPainter *p = c.painter;
        QFont font(QStringLiteral("Arial"));
        font.setPointSizeF(8);
        p->setFont(font);
        p->drawText(c.mm(0, 2, 90, 5), Qt::AlignLeft, QStringLiteral("Data: ___/___/____"));
        p->drawText(c.mm(105, 2, 90, 5), Qt::AlignLeft, QStringLiteral("Data:____/___/____"));
        // A rectangle of no height is used just to convert millimetres: its top corners are the
        // ends of an 85 mm line.
        p->drawLine(c.mm(0, 20, 85, 0).topLeft(), c.mm(0, 20, 85, 0).topRight());
        p->drawLine(c.mm(105, 20, 85, 0).topLeft(), c.mm(105, 20, 85, 0).topRight());
        p->drawText(c.mm(0, 21, 85, 5), Qt::AlignHCenter, left);
        p->drawText(c.mm(105, 21, 85, 5), Qt::AlignHCenter, right);
    };
    return b;
}

report::Band observations(const QString &obs)
{
    report::Band b;
    // Escaping comes before the line breaks are inserted; the other way round the inserted tags
    // would be escaped too and printed as text.
    b.html = obs.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    b.textStyle = points(8);
    return b;
}

// Common body of both notes. With devolucao set, each record gets a second line with the exit
// data, the date heading changes and the firm headers turn bold. portugal only switches captions
// in those headers.
report::Report note(const QVector<ReportsRow> &rows, bool portugal, bool devolucao)
{
    using namespace report;
    Report r;
    r.orientation = QPageLayout::Portrait;
    QStringList fields;
    const QVector<Values> data = noteData(rows, &fields);
    Section &s = r.addSection(std::make_shared<ListRowSource>(fields, data));
    s.ruleBetweenRecords = true;
    s.column("CÓDIGO", 0, 16).column("DESCRIÇÃO", 16, 62).column("PATRIMÔNIO", 78, 24)
        .column(devolucao ? "ENVIO/DV" : "DT ENVIO", 102, 18).column("HORA", 120, 11).column("NF", 131, 18)
        .column("QTD", 149, 14, Align::Right).column("VALOR", 165, 30, Align::Right);
    // Each cell repeats the start and width of its heading above, in millimetres, so both must
    // move together. The last one ends at 165 + 30 = 195, the width given to the text blocks.
    s.cell("Codigo", 0, 16).cell("Nome", 16, 62).cell("Patrimonio", 78, 24)
        .cell("DataEntrada", 102, 18, Align::Left, Format::Date).cell("Hora", 120, 11, Align::Left, Format::Time)
        .cell("NFRemessa", 131, 18).cell("Quantidade", 149, 14, Align::Right, Format::Integer)
        .cell("Valor", 165, 30, Align::Right, Format::Money);
    int line = 1;
    if (devolucao) {
        s.cell("DataSaida", 102, 18, Align::Left, Format::Date, 1).cell("HoraDV", 120, 11, Align::Left, Format::Time, 1)
            .cell("NFRemessaDV", 131, 18, Align::Left, Format::Text, 1);
        line = 2;
    }
    addBlocks(s, line, 195);
    addFirmGroups(s, portugal, devolucao);
    return r;
}

} // namespace

// Each entry has a caption, the table column behind it and its type. The order is relied on
// elsewhere: filter copies its query results into these positions, and indexes 8 (item name) and
// 11 (telephone) are used as plain numbers. A null column marks a value joined from another table,
// which cannot be edited. The column names also go into the text of the UPDATE statements, so they
// must remain fixed literals.
const QVector<ReportsColumn> &reportsColumns()
{
    static const QVector<ReportsColumn> cols = {
        {"Empresa", "NomeFirma", QMetaType::QString},     {"NF Remessa", "NFRemessa", QMetaType::QString},
        {"Dt Entrada", "DataEntrada", QMetaType::QDate},  {"Hora", "Hora", QMetaType::QTime},
        {"Prazo", "Prazo", QMetaType::Int},               {"Patrimônio", "Patrimonio", QMetaType::QString},
        {"Código", "Codigo", QMetaType::QString},         {"Tipo", "Tipo", QMetaType::QString},
        {"Nome do item", nullptr, QMetaType::QString},    {"Qtd", "Quantidade", QMetaType::Double},
        {"Dt  Movto", "DataSaida", QMetaType::QDate},     {"telefone", nullptr, QMetaType::QString},
        {"Contato", "Contato", QMetaType::QString},       {"Valor", "Valor", QMetaType::Double},
        {"NF Remes Dev", "NFRemessaDV", QMetaType::QString}, {"Data Dev", "DataDV", QMetaType::QDate},
        {"Hora Dev", "HoraDV", QMetaType::QTime},
    };
    return cols;
}

// Builds the conditions as text and binds the values by name. A failed query returns an empty
// list, the same as no match.
QVector<ReportsRow> MaintenanceReports::filter(const ReportsFilter &f) const
{
    QVector<ReportsRow> rows;
    QStringList where{QStringLiteral("m.Cont > 0")};
    QVariantMap b;
    // The start date decides: without it the period is ignored even if an end is given. A start
    // without an end means that single day, as both bounds then get the same date. The return
    // period below follows the same rule.
    if (f.entradaInicio.isValid()) {
        where << QStringLiteral("m.DataEntrada BETWEEN :ei AND :ef");
        b.insert("ei", f.entradaInicio);
        b.insert("ef", f.entradaFim.isValid() ? f.entradaFim : f.entradaInicio);
    }
    if (f.retornoInicio.isValid()) {
        where << QStringLiteral("m.DataSaida BETWEEN :ri AND :rf");
        b.insert("ri", f.retornoInicio);
        b.insert("rf", f.retornoFim.isValid() ? f.retornoFim : f.retornoInicio);
    }
    whereFirm(where, b, QStringLiteral("m.NomeFirma"), f.fornecedor);
    whereItem(where, b, QStringLiteral("m"), f.codigo, f.tipo, f.patrimonio);
    // Each catalogue join is tied to its own type letter, so at most one of the three can supply
    // the name and unit and COALESCE takes that one. Suppliers are matched by name; taking the
    // lowest code keeps two suppliers of the same name from doubling the row. The sum of IS NOT
    // NULL tests counts the filled attachment paths, 0 to 5.
    const QString sql = QStringLiteral(
        "SELECT m.Cont, m.NomeFirma, m.NFRemessa, m.DataEntrada, m.Hora, m.Prazo, m.Patrimonio, m.Codigo, m.Tipo, "
        "COALESCE(fi.Nome, fe.Nome, fs.Nome), m.Quantidade, m.DataSaida, f.Telefone, m.Contato, m.Valor, "
        "m.NFRemessaDV, m.DataDV, m.HoraDV, "
        "COALESCE(fi.Unidade, fe.Unidade, fs.Unidade), m.Local, m.Defeito, m.servtroca, f.Endereco, f.Bairro, "
        "f.Cidade, f.CEP, f.CGC, f.FAX, f.Estado, f.InscricaoEstadual, f.EMAIL, "
        "(m.caminho01 IS NOT NULL) + (m.caminho02 IS NOT NULL) + (m.caminho03 IS NOT NULL) "
        "+ (m.caminho04 IS NOT NULL) + (m.caminho05 IS NOT NULL) "
        "FROM manutencao m "
        "LEFT JOIN itens fi ON m.Tipo = 'F' AND fi.Codigo = m.Codigo "
        "LEFT JOIN epi fe ON m.Tipo = 'E' AND fe.Codigo = m.Codigo "
        "LEFT JOIN insumos fs ON m.Tipo = 'I' AND fs.Codigo = m.Codigo "
        "LEFT JOIN fornecedores f ON f.Codigo = (SELECT MIN(x.Codigo) FROM fornecedores x WHERE x.Nome = m.NomeFirma) "
        "WHERE %1 ORDER BY m.NomeFirma, m.DataEntrada, m.Cont").arg(where.join(QStringLiteral(" AND ")));
    db::Query q(m_db);
    // The result is walked once from start to end, so the driver need not keep rows for going
    // back.
    q.setForwardOnly(true);
    if (!q.run(sql, b))
        return rows;
    // Result 0 is the key and results 1 to 17 go to values 0 to 16. The SELECT list must therefore
    // follow reportsColumns exactly.
    const int n = reportsColumns().size();
    while (q.next()) {
        ReportsRow r;
        r.cont = q.value(0).toInt();
        r.values.resize(n);
        for (int i = 0; i < n; ++i)
            r.values[i] = q.value(1 + i);
        // The remaining results start at 18 and are taken one after another, so these lines must
        // stay in the order of the SELECT list. A line moved or left out would shift every later
        // one.
        int k = 1 + n;
        r.unidade = q.value(k++).toString();
        r.local = q.value(k++).toString();
        r.defeito = longText(q.value(k++));
        r.servtroca = longText(q.value(k++));
        // The telephone is among the grid columns already, so it is taken from there and uses up
        // no result.
        r.firma.telefone = r.values[11].toString();
        r.firma.endereco = q.value(k++).toString();
        r.firma.bairro = q.value(k++).toString();
        r.firma.cidade = q.value(k++).toString();
        r.firma.cep = q.value(k++).toString();
        r.firma.cnpj = q.value(k++).toString();
        r.firma.fax = q.value(k++).toString();
        r.firma.estado = q.value(k++).toString();
        r.firma.inscricao = q.value(k++).toString();
        r.firma.email = q.value(k++).toString();
        r.anexos = q.value(k++).toInt();
        rows.push_back(r);
    }
    return rows;
}

// Checks and converts the value, then takes one of two ways. Columns without influence on stock
// are written directly. The other four work out which stock moves the change implies and write row
// and stock in one transaction. A rule that is broken comes back as refused, a database failure as
// an error.
Outcome MaintenanceReports::saveCell(int cont, int column, const QVariant &value)
{
    // The -1 that columnIndex gives for an unknown name is stopped here too, before the table is
    // indexed.
    if (column < 0 || column >= reportsColumns().size() || !reportsColumns()[column].column)
        return Outcome::refused(QStringLiteral("Esta coluna não pode ser alterada."));
    const ReportsColumn &c = reportsColumns()[column];
    const QString name = QLatin1String(c.column);
    QVariant v = value;
    // Blank text becomes a null of the column's type, so emptying a cell clears it instead of
    // failing the conversion below.
    if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
        v = QVariant(QMetaType(c.type));
    // Text is read as the user types it: dates as dd/MM/yyyy, times as HH:mm, numbers with a
    // comma. "12,50" becomes "12.50" and converts; "1.234,50" becomes "1.234.50" and is refused.
    if (v.isValid() && !v.isNull()) {
        if (c.type == QMetaType::QDate && v.typeId() == QMetaType::QString)
            v = QDate::fromString(v.toString().trimmed(), QStringLiteral("dd/MM/yyyy"));
        else if (c.type == QMetaType::QTime && v.typeId() == QMetaType::QString)
            v = QTime::fromString(v.toString().trimmed(), QStringLiteral("HH:mm"));
        else if ((c.type == QMetaType::Double || c.type == QMetaType::Int) && v.typeId() == QMetaType::QString)
            v = QString(v.toString().trimmed()).replace(QLatin1Char(','), QLatin1Char('.'));
        // A date or time that did not parse still has the right type and would pass convert, so
        // its validity is tested separately.
        if (!v.convert(QMetaType(c.type)) || (c.type == QMetaType::QDate && !v.toDate().isValid())
            || (c.type == QMetaType::QTime && !v.toTime().isValid()))
            return Outcome::refused(QStringLiteral("Valor inválido para a coluna %1.").arg(QString::fromUtf8(c.caption)));
    }
    // Codes are filled with zeros on the left to eight characters: "123" is stored as "00000123".
    // A longer code is left as it is.
    if (name == QLatin1String("Codigo") && !v.isNull())
        v = v.toString().trimmed().rightJustified(8, QLatin1Char('0'));
    if (name == QLatin1String("Tipo") && !v.isNull())
        v = v.toString().trimmed().toUpper();

    // These four columns decide how much of which item a row holds. A column that comes to affect
    // Holding has to be added here, or its changes would be saved without a stock move.
    const bool holds = name == QLatin1String("Quantidade") || name == QLatin1String("Codigo")
                       || name == QLatin1String("Tipo") || name == QLatin1String("DataSaida");
    if (!holds) {
        db::Query q(m_db);
        // The column name comes from the fixed table above, never from input.
        if (!q.run(QStringLiteral("UPDATE manutencao SET %1 = :v WHERE Cont = :c").arg(name), {{"v", v}, {"c", cont}}))
            return Outcome::error(db::errorText(q.lastError()));
        // Writing the value already stored can count as no row affected, so the row is looked up
        // before it is reported as gone.
        if (q.numRowsAffected() != 1 && !readHolding(m_db, cont, false, nullptr))
            return Outcome::refused(kRowChanged);
        return Outcome::done();
    }

    // What the row holds now and what it will hold.
    const std::optional<Holding> seen = readHolding(m_db, cont, false, nullptr);
    if (!seen)
        return Outcome::refused(kRowChanged);
    Holding next = *seen;
    // An emptied quantity holds nothing. Negative and fractional amounts are refused: 12.5 lies
    // 0.5 away from 13, far above the tolerance, which only absorbs floating point error.
    if (name == QLatin1String("Quantidade")) {
        const double q = v.isNull() ? 0 : v.toDouble();
        if (q < 0 || std::abs(q - std::round(q)) > 1e-9)
            return Outcome::refused(QStringLiteral("Quantidade não é válida"));
        next.quantidade = q;
    } else if (name == QLatin1String("Codigo")) {
        if (v.isNull())
            return Outcome::refused(QStringLiteral("Informe o código do item."));
        next.codigo = v.toString();
    } else if (name == QLatin1String("Tipo")) {
        next.tipo = v.toString();
        if (!itemkind::fromLetter(next.tipo))
            return Outcome::refused(QStringLiteral("Tipo de item inválido: use F, E ou I."));
    } else {
        // Filling the date brings the held amount to 0 and so returns the goods; clearing it takes
        // them out again. Changing one date to another leaves the holding equal and moves nothing.
        next.dataSaida = !v.isNull();
        if (seen->dataSaida && !next.dataSaida && seen->local.trimmed().isEmpty())
            return Outcome::refused(QStringLiteral("Este registro não tem local de armazenagem: a data de saída não "
                                                   "pode ser apagada, pois a devolução não saberia para onde "
                                                   "retornar o estoque."));
    }
    // Either pointer may be null when the letter is not a known kind. Such a side has no catalogue
    // to work on and gets no move.
    const ItemKind *oldKind = seen->kind();
    const ItemKind *newKind = next.kind();
    // The old item back in and the new one out; on the same item only the difference.
    struct Move {
        // A positive q goes back into stock, a negative one leaves it.
        const ItemKind *kind;
        QString codigo;
        double q;
    };
    QVector<Move> moves;
    // Reducing an open row from 10 to 7 gives d = 3, one move returning 3. Raising it from 7 to 10
    // gives -3. Equal holdings give no move, and only the row is written.
    if (oldKind && newKind && *oldKind == *newKind && seen->codigo == next.codigo) {
        const double d = seen->held() - next.held();
        if (std::abs(d) > 1e-9)
            moves.push_back({oldKind, seen->codigo, d});
    } else {
        // With another item both sides count in full: changing the code on an open row of 4
        // returns 4 of the old item and takes out 4 of the new. A closed row holds 0 on both sides
        // and moves nothing.
        if (oldKind && seen->held() > 0)
            moves.push_back({oldKind, seen->codigo, seen->held()});
        if (newKind && next.held() > 0)
            moves.push_back({newKind, next.codigo, -next.held()});
    }
    // Catalogue rows in ascending code order, as every recording locks them.
    std::sort(moves.begin(), moves.end(), [](const Move &a, const Move &b) { return a.codigo < b.codigo; });

    QString refusal;
    QString error;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        // Emptied at the start so that a message left by an earlier run of this body could not
        // outlive it.
        refusal.clear();
        // All locks are taken before anything is written: first the locations, then the catalogue
        // rows, then the maintenance row. Another order here could deadlock with a transaction
        // that follows this one.
        for (const Move &m : moves)
            if (!StockService::lockLocationIn(m_db, *m.kind, m.codigo, seen->local, err, &refusal))
                return false;
        for (const Move &m : moves) {
            db::Query cat(m_db);
            if (!cat.run(QStringLiteral("SELECT Codigo FROM %1 WHERE Codigo = :c FOR UPDATE").arg(m.kind->catalogue),
                         {{"c", m.codigo}})) {
                *err = cat.lastError();
                return false;
            }
        }
        // The row under its lock must still hold what the stock moves were worked out from.
        const std::optional<Holding> now = readHolding(m_db, cont, true, err);
        // No row and no error means it was deleted meanwhile, which is a refusal. With an error
        // set the failure goes out through err instead.
        if (!now) {
            if (!err->isValid())
                refusal = kRowChanged;
            return false;
        }
        // The moves were computed from an unlocked read. Had another station closed the row since
        // then, applying them would return the same goods twice.
        if (!(*now == *seen)) {
            refusal = kRowChanged;
            return false;
        }
        // The cell and the stock moves share this transaction, so neither is meant to stand
        // without the other; a failed move below returns false after the row was already written.
        db::Query up(m_db);
        if (!up.run(QStringLiteral("UPDATE manutencao SET %1 = :v WHERE Cont = :c").arg(name), {{"v", v}, {"c", cont}})) {
            *err = up.lastError();
            return false;
        }
        // Both moves use the location read from the row, since no column editable here changes it.
        for (const Move &m : moves)
            if (!StockService::movimentaEstoqueIn(m_db, *m.kind, m.codigo, seen->local, m.q, err, &refusal))
                return false;
        return true;
    }, &error);
    // Tested before ok, because a refusal also makes the body return false and would otherwise be
    // reported as a database error.
    if (!refusal.isEmpty())
        return Outcome::refused(refusal);
    if (!ok)
        return Outcome::error(error);
    return Outcome::done();
}

// Goes through saveCell to share its checks. A blank name is stored as null, and since the firm
// does not affect what the row holds, no stock is moved.
Outcome MaintenanceReports::setFirm(int cont, const QString &firma)
{
    return saveCell(cont, columnIndex("NomeFirma"), firma.trimmed());
}

std::optional<QString> MaintenanceReports::itemName(const ItemKind &kind, const QString &codigo) const
{
    return catalogueName(m_db, kind, codigo);
}

// Three rows with 2, 0 and 1 attachments give "Itens encaminhados = 3  com 3 anexos." The double
// blank is part of the text, and forwardingNote takes care to keep it in print.
QString MaintenanceReports::summary(const QVector<ReportsRow> &rows)
{
    int anexos = 0;
    for (const ReportsRow &r : rows)
        anexos += r.anexos;
    return QStringLiteral("Itens encaminhados = %1  com %2 anexos.").arg(rows.size()).arg(anexos);
}

// Takes the first company by name. Without a row, or if the query fails, the block stays empty and
// the note prints its captions alone.
MaintenanceReports::CompanyBlock MaintenanceReports::company() const
{
    CompanyBlock c;
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Empresa, Endereco, Bairro, Cidade, UF, CNPJ FROM empresa ORDER BY Empresa LIMIT 1"))
        && q.next())
        c = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
             q.value(4).toString(), q.value(5).toString()};
    return c;
}

report::Report MaintenanceReports::listReport(const QVector<ReportsRow> &rows, const QString &periodo)
{
    using namespace report;
    Report r;
    r.name = QStringLiteral("rManutencao");
    r.orientation = QPageLayout::Landscape;
    r.header.title = QStringLiteral("ITENS EM MANUTENÇÃO");
    r.header.lines << periodo;
    QStringList fields;
    const QVector<Values> data = noteData(rows, &fields);
    Section &s = r.addSection(std::make_shared<ListRowSource>(fields, data));
    s.ruleBetweenRecords = true;
    s.column("CÓDIGO", 0, 16).column("DESCRIÇÃO", 16, 66).column("TIPO", 82, 8).column("PATRIMÔNIO", 90, 24)
        .column("CONTATO", 114, 34).column("DATA", 148, 18).column("HORA", 166, 10).column("PRAZO", 176, 12, Align::Right)
        .column("NF REMESSA", 190, 20).column("QTDADE", 210, 14, Align::Right).column("VALOR", 226, 24, Align::Right);
    s.cell("Codigo", 0, 16).cell("Nome", 16, 66).cell("Tipo", 82, 8).cell("Patrimonio", 90, 24)
        .cell("Contato", 114, 34).cell("DataEntrada", 148, 18, Align::Left, Format::Date)
        .cell("Hora", 166, 10, Align::Left, Format::Time).cell("Prazo", 176, 12, Align::Right, Format::Integer)
        .cell("NFRemessa", 190, 20);
    // The return date, time and note number sit at the same positions as their sending
    // counterparts, one line lower, so the headings DATA, HORA and NF REMESSA serve both lines.
    s.cell("DataDV", 148, 18, Align::Left, Format::Date, 1).cell("HoraDV", 166, 10, Align::Left, Format::Time, 1)
        .cell("NFRemessaDV", 190, 20, Align::Left, Format::Text, 1)
        .cell("Quantidade", 210, 14, Align::Right, Format::Integer, 1)
        .cell("Valor", 226, 24, Align::Right, Format::Money, 1);
    addBlocks(s, 2, 250);
    Group g;
    // Grouping compares the firm of neighbouring records, so the rows should arrive ordered by
    // firm, as filter returns them.
    g.key = [](const Record &rec) { return rec.value(QStringLiteral("NomeFirma")); };
    g.header = [](const Record &rec) {
        return QStringLiteral("Fornecedor: %1    Telefone %2")
            .arg(rec.value(QStringLiteral("NomeFirma")).toString(), rec.value(QStringLiteral("Telefone")).toString());
    };
    s.groups.push_back(g);
    return r;
}

// Takes the common body without return data and adds the company lines, a total of the values and
// three closing bands. The rows serve both the body and the summary count, so the two always
// agree.
report::Report MaintenanceReports::forwardingNote(const QVector<ReportsRow> &rows, const CompanyBlock &company,
                                                  const QString &observacoes, bool portugal)
{
    report::Report r = note(rows, portugal, false);
    r.name = QStringLiteral("rEncaminha");
    r.header.title = QStringLiteral("ENCAMINHAMENTO PARA A MANUTENÇÃO");
    // The company dataset carries no telephone: the caption stays empty.
    r.header.lines << QStringLiteral("Empresa: %1    Telefone: ").arg(company.nome)
                   << QStringLiteral("Endereço: %1    Bairro: %2    Cidade: %3    UF: %4    CNPJ nº %5")
                          .arg(company.endereco, company.bairro, company.cidade, company.estado, company.cnpj);
    // Position and width repeat those of the VALOR column in note, 165 and 30, so that the total
    // stands under the figures it adds up.
    report::Total t;
    t.field = QStringLiteral("Valor");
    t.xMm = 165;
    t.widthMm = 30;
    t.format = report::Format::Money;
    t.label = QStringLiteral("Total........................");
    t.labelWidthMm = 50;
    // note adds exactly one section, which is why index 0 can be used directly.
    r.sections[0].totals.push_back(t);
    // The text is escaped before its blanks are replaced; escaping afterwards would turn the
    // inserted entity into visible characters.
    report::Band resumo;
    // Two blanks before "com": kept in the rich text.
    resumo.html = summary(rows).toHtmlEscaped().replace(QStringLiteral("  "), QStringLiteral("&nbsp; "));
    resumo.textStyle = points(8);
    // The bands are appended in reading order: summary, observations, then signatures at the end.
    r.summaryBands.push_back(resumo);
    r.summaryBands.push_back(observations(observacoes));
    r.summaryBands.push_back(signatures(QStringLiteral("RESPONSÁVEL PELO ENVIO"), QStringLiteral("RESPONSÁVEL PELO RECEBIMENTO")));
    return r;
}

// Uses the body with the return line under each record and bold firm headers. It carries no
// company lines, total or attachment count, only the observations followed by the signatures.
report::Report MaintenanceReports::returnNote(const QVector<ReportsRow> &rows, const QString &observacoes, bool portugal)
{
    report::Report r = note(rows, portugal, true);
    r.name = QStringLiteral("rDevolve");
    r.header.title = QStringLiteral("DEVOLUÇÃO DA MANUTENÇÃO");
    r.summaryBands.push_back(observations(observacoes));
    r.summaryBands.push_back(
        signatures(QStringLiteral("RESPONSÁVEL PELA DEVOLUÇÃO"), QStringLiteral("RESPONSÁVEL PELO RECEBIMENTO")));
    return r;
}

} // namespace tav::maintenance
