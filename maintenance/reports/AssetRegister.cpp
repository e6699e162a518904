/*
 * Builds the asset listing in three stages that callers run in order: filtra collects and filters
 * the rows, sort orders them for a grouping, and buildReport or the export functions turn them
 * into output. filtra reads the units with their catalogue item, looks up each unit's computed
 * status in a hash, and then finds the holder in a table of employees loaded once. Nothing
 * remembers the grouping between calls, so the same value has to go to sort and to buildReport.
 * The export functions depend on the item kind instead.
 */
#include "maintenance/reports/AssetRegister.h"

#include "data/Db.h"
#include "data/status/UnitStatus.h"
#include "maintenance/reports/Listings.h"
#include "platform/Collation.h"

#include <QHash>
#include <algorithm>

namespace tav::maintenance {
namespace {

// Observa may come back as text or as raw bytes; bytes are decoded explicitly as UTF-8.
QString text(const QVariant &v)
{
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

struct Employee {
    QString nome, cargo, contrato, setor, turma, supervisores, encarregado;
};

// Joins item code and asset number into one hash key. The separator keeps different pairs apart:
// "1" with "23" and "12" with "3" would otherwise both give "123". A NULL asset number has become
// an empty string by now, so both share a key.
QString unitKey(const QString &c, const QString &p)
{
    return c + QChar(0x1f) + p;
}

// Ordered as the server orders the same texts: case, accents and trailing blanks ignored.
int cmp(const QString &a, const QString &b)
{
    return collate(a, b);
}

// The sort key of a grouping: its first column, then code and asset number.
const QString &firstKey(const AssetRow &r, AssetGrouping g)
{
    switch (g) {
    case AssetGrouping::Codigo: return r.codigo;
    case AssetGrouping::Empregado: return r.nome;
    case AssetGrouping::Cargo: return r.cargo;
    case AssetGrouping::Contrato: return r.contrato;
    case AssetGrouping::Setor: return r.setor;
    case AssetGrouping::Gerencia: return r.turma;
    case AssetGrouping::Supervisor: return r.supervisores;
    case AssetGrouping::Encarregado: return r.encarregado;
    case AssetGrouping::NomeItem: return r.nomeItem;
    }
    // Reached only by a value outside the enum, as the switch covers each named grouping.
    return r.codigo;
}

const QString &breakKey(const AssetRow &r, AssetGrouping g)
{
    // "Nome do empregado" is sorted by name but breaks on the number.
    return g == AssetGrouping::Empregado ? r.matricula : firstKey(r, g);
}

} // namespace

const QStringList &assetGroupingCaptions()
{
    // The order must follow AssetGrouping, because the window uses a caption's index as the enum
    // value: index 4, "Setor do empregado", is AssetGrouping::Setor.
    static const QStringList c = {"Código do item",         "Nome do empregado",        "Cargo do empregado",
                                  "Contrato do empregado",  "Setor do empregado",       "Gerência do empregado",
                                  "Supervisor do empregado", "Encarregado do empregado", "Nome do item"};
    return c;
}

// Returns an empty listing when no kind is set, when a single item is asked for with a blank code,
// when the unit query fails, and when nothing matches. The caller cannot tell these cases apart.
QVector<AssetRow> AssetRegister::filtra(const AssetFilter &f) const
{
    QVector<AssetRow> out;
    if (!f.kind)
        return out;
    const ItemKind &kind = *f.kind;
    if (!f.todosItens && f.codigo.trimmed().isEmpty())
        return out;
    const status::ItemKind sk = status::kindFromLetter(kind.letter);

    // The units with their item, in the walk's order.
    struct Unit {
        QString codigo, patrimonio, descricao, garantia, observa, nomeItem;
        bool semPatrimonio;
    };
    QVector<Unit> units;
    {
        // Table names come from the kind and are put into the text, since SQL parameters cannot
        // stand for identifiers; the item code is bound. The inner join leaves out items without
        // units and units without a catalogue row. The IS NULL column is read separately because
        // toString() turns a NULL asset number into an empty string.
        QString sql = QStringLiteral("SELECT u.Codigo, u.Patrimonio, u.Descricao, u.Garantia, u.Observa, c.Nome, "
                                     "c.TipoMaterial, u.Patrimonio IS NULL FROM %1 c JOIN %2 u ON u.Codigo = c.Codigo")
                          .arg(kind.catalogue, kind.unitsTable);
        QVariantMap b;
        if (!f.todosItens) {
            sql += QStringLiteral(" WHERE c.Codigo = :c");
            b.insert("c", f.codigo);
        }
        // This order decides the numbering given to the rows further down.
        sql += QStringLiteral(" ORDER BY c.Codigo, u.Patrimonio");
        db::Query q(m_db);
        q.setForwardOnly(true);
        if (!q.run(sql, b))
            return out;
        const bool todosTipos = f.tipoMaterial.left(5) == QLatin1String("Todos");
        while (q.next()) {
            // The material type is compared exactly, letter case included.
            if (!todosTipos && q.value(6).toString() != f.tipoMaterial)
                continue;
            // Only a NULL asset number counts as unidentified; an empty string is kept.
            if (f.comPatrimonio && q.value(7).toBool())
                continue;
            units.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString(), text(q.value(4)), q.value(5).toString(), q.value(7).toBool()});
        }
    }
    if (units.isEmpty())
        return out;

    // Every unit's status in one computation; a single item computes only its own.
    QHash<QString, status::UnitStatusResult> statusOf;
    if (f.todosItens) {
        const QVector<status::UnitStatusRow> all = status::UnitStatusService::computeAll(m_db, sk);
        statusOf.reserve(all.size());
        for (const status::UnitStatusRow &r : all)
            statusOf.insert(unitKey(r.key.codigo, r.key.patrimonio), r.result);
    } else {
        // The keys are built in the order of units, and the results are matched back to them by
        // position. The loop stops at the shorter list, so a short answer leaves the remaining
        // units without an entry instead of reading past the end.
        QVector<status::UnitKey> keys;
        keys.reserve(units.size());
        for (const Unit &u : units)
            keys.push_back({u.codigo, u.patrimonio});
        const QVector<status::UnitStatusResult> res = status::UnitStatusService::compute(m_db, sk, keys);
        for (int i = 0; i < keys.size() && i < res.size(); ++i)
            statusOf.insert(unitKey(keys[i].codigo, keys[i].patrimonio), res[i]);
    }

    // Loaded once for the whole listing to avoid a query per row. If this query fails the hash
    // stays empty and the rows still appear, with their status but with blank holder columns.
    QHash<QString, Employee> employees;
    {
        db::Query q(m_db);
        q.setForwardOnly(true);
        if (q.run(QStringLiteral("SELECT Matricula, Nome, Cargo, Contrato, Setor, Turma, Supervisores, Encarregado "
                                 "FROM empregados")))
            while (q.next())
                employees.insert(q.value(0).toString(),
                                 {q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                  q.value(4).toString(), q.value(5).toString(), q.value(6).toString(),
                                  q.value(7).toString()});
    }

    // Units without a holder are listed only when grouping by code, or by item name for kind F.
    // With Setor, for example, a unit whose status carries no number is dropped, as it is for kind
    // E grouped by item name.
    const bool exemptNoHolder = f.grouping == AssetGrouping::Codigo
                                || (f.grouping == AssetGrouping::NomeItem && kind.letter == QLatin1Char('F'));
    // Same order as the first five entries of AssetFilter::status; the loop below pairs them by
    // index.
    static const QString boxStatus[5] = {status::texts::EmUso, status::texts::Reservada, status::texts::ADisposicao,
                                         status::texts::EmManutencao, status::texts::Irrecuperavel};
    out.reserve(units.size());
    for (const Unit &u : units) {
        // A unit missing from the hash gets a default-constructed result.
        const status::UnitStatusResult st = statusOf.value(unitKey(u.codigo, u.patrimonio));
        if (!exemptNoHolder && st.matricula.isEmpty())
            continue;
        bool hidden = false;
        // A row is hidden only when its status equals the text of an unticked box. With status[1]
        // off, rows reading status::texts::Reservada go, while a status that matches none of the
        // five texts passes whatever is ticked.
        for (int i = 0; i < 5 && !hidden; ++i)
            hidden = !f.status[i] && st.status == boxStatus[i];
        if (!hidden && kind.letter == QLatin1Char('I') && !f.status[5] && st.status == status::texts::Venda)
            hidden = true;
        if (hidden)
            continue;
        AssetRow r;
        // Counts the rows accepted so far, so numbers run from 1 without gaps: after three
        // accepted rows the next gets 4, however many were filtered out. Sorting later moves the
        // rows but keeps these numbers.
        r.numero = int(out.size()) + 1;
        r.codigo = u.codigo;
        r.patrimonio = u.patrimonio;
        r.status = st.status;
        r.descricao = u.descricao;
        r.garantia = u.garantia;
        r.observa = u.observa;
        r.data = st.data;
        r.nomeItem = u.nomeItem;
        if (!st.matricula.isEmpty()) {
            const auto e = employees.constFind(st.matricula);
            // The holder's number is copied only together with the employee's data. A number
            // absent from empregados leaves all holder columns blank, yet the row stays, because
            // the test above looked at the computed status.
            if (e != employees.constEnd()) {
                r.matricula = st.matricula;
                r.nome = e->nome;
                r.cargo = e->cargo;
                r.contrato = e->contrato;
                r.setor = e->setor;
                r.turma = e->turma;
                r.supervisores = e->supervisores;
                r.encarregado = e->encarregado;
            }
        }
        out.push_back(std::move(r));
    }
    return out;
}

void AssetRegister::sort(QVector<AssetRow> &rows, AssetGrouping g)
{
    // The comparison is by collation, so texts differing only in case or accents tie and fall
    // through to the next key. Rows equal on all keys keep their listing order because the sort is
    // stable.
    std::stable_sort(rows.begin(), rows.end(), [g](const AssetRow &a, const AssetRow &b) {
        if (int c = cmp(firstKey(a, g), firstKey(b, g)))
            return c < 0;
        // Grouping by code has already compared it, and grouping by item name goes from the name
        // straight to the asset number. For the others the code comes second: within one sector,
        // 00000001 precedes 00000002 whatever their asset numbers.
        if (g != AssetGrouping::Codigo && g != AssetGrouping::NomeItem)
            if (int c = cmp(a.codigo, b.codigo))
                return c < 0;
        return cmp(a.patrimonio, b.patrimonio) < 0;
    });
}

QString AssetRegister::reportName(AssetGrouping g)
{
    switch (g) {
    case AssetGrouping::Codigo:
    case AssetGrouping::NomeItem: return QStringLiteral("Relato");
    case AssetGrouping::Empregado: return QStringLiteral("Matricula");
    case AssetGrouping::Cargo: return QStringLiteral("Cargo");
    case AssetGrouping::Contrato: return QStringLiteral("Contrato");
    case AssetGrouping::Setor: return QStringLiteral("Setor");
    case AssetGrouping::Gerencia: return QStringLiteral("Turma");
    case AssetGrouping::Supervisor: return QStringLiteral("Supervisor");
    case AssetGrouping::Encarregado: return QStringLiteral("Encarregado");
    }
    return QStringLiteral("Relato");
}

// Takes the rows in the order given, so sort must have run with the same grouping for equal break
// values to stand together.
report::Report AssetRegister::buildReport(const QVector<AssetRow> &rows, AssetGrouping g, const QString &tipoMaterial)
{
    using namespace report;
    Report r;
    // Item name gets its own name here, whereas reportName gives "Relato" for it.
    r.name = g == AssetGrouping::NomeItem ? QStringLiteral("NomeItem") : reportName(g);
    r.orientation = QPageLayout::Landscape;
    r.header.title = QStringLiteral("REGISTRO DE PATRIMÔNIO");
    r.header.lines << QStringLiteral("Tipo de material: ") + tipoMaterial;
    // Field names and the values below pair up by position, 17 of each; adding or moving one means
    // changing both lists alike.
    const QStringList fields = {"Codigo", "Patrimonio", "Status", "Matricula", "Observa", "NomeItem", "Nome",
                                "Cargo", "Contrato", "Setor", "Turma", "Supervisores", "Encarregado", "Data",
                                "Descricao", "Garantia", "Break"};
    QVector<Values> data;
    data.reserve(rows.size());
    for (const AssetRow &a : rows)
        data.push_back({a.codigo, a.patrimonio, a.status, a.matricula, a.observa, a.nomeItem, a.nome, a.cargo,
                        a.contrato, a.setor, a.turma, a.supervisores, a.encarregado,
                        a.data.isValid() ? QVariant(a.data) : QVariant(), a.descricao, a.garantia, breakKey(a, g)});
    Section &s = r.addSection(std::make_shared<ListRowSource>(fields, data));
    s.ruleBetweenRecords = true;
    Group grp;
    // The break value was computed per row above, so this key works for every grouping without
    // knowing which one is in use.
    grp.key = [](const Record &rec) { return rec.value(QStringLiteral("Break")); };
    auto v = [](const Record &rec, const char *f) { return rec.value(QString::fromLatin1(f)).toString(); };
    switch (g) {
    case AssetGrouping::Codigo:
    case AssetGrouping::NomeItem: {
        // Each heading starts where the previous one ends: 0+30, 30+70, 100+22, 122+70, 192+20,
        // 212+72, ending at 284. The other two layouts end at 284 as well. Cells repeat their
        // heading's position and width, so change them together.
        s.column("PATRIMÔNIO", 0, 30).column("STATUS", 30, 70).column("MATRÍCULA", 100, 22).column("NOME", 122, 70)
            .column("DATA", 192, 20).column("DESCRIÇÃO/GARANTIA", 212, 72);
        s.cell("Patrimonio", 0, 30).cell("Status", 30, 70).cell("Matricula", 100, 22).cell("Nome", 122, 70)
            .cell("Data", 192, 20, Align::Left, Format::Date).cell("Descricao", 212, 72)
            .cell("Garantia", 212, 72, Align::Left, Format::Text, 1);
        Cell obs;
        obs.field = QStringLiteral("Observa");
        obs.line = 1;
        obs.wrap = true;
        s.add(obs.at(30, 90));
        grp.header = [v](const Record &rec) {
            return QStringLiteral("Código: %1    Descrição: %2").arg(v(rec, "Codigo"), v(rec, "NomeItem"));
        };
        break;
    }
    case AssetGrouping::Empregado:
        // Number and name of the employee have no column here because the group header carries
        // them.
        s.column("CÓDIGO", 0, 20).column("NOME DO ITEM", 20, 80).column("PATRIMÔNIO", 100, 30)
            .column("STATUS", 130, 40).column("DATA", 170, 20).column("DESCRIÇÃO/GARANTIA", 190, 94);
        s.cell("Codigo", 0, 20).cell("NomeItem", 20, 80).cell("Patrimonio", 100, 30).cell("Status", 130, 40)
            .cell("Data", 170, 20, Align::Left, Format::Date).cell("Descricao", 190, 94)
            .cell("Garantia", 190, 94, Align::Left, Format::Text, 1)
            .cell("Observa", 20, 110, Align::Left, Format::Text, 1);
        grp.header = [v](const Record &rec) {
            return QStringLiteral("Matrícula: %1  %2").arg(v(rec, "Matricula"), v(rec, "Nome"));
        };
        break;
    default: {
        // Also true for Supervisor; it changes only the heading text, and the cell below shows
        // NomeItem either way.
        const bool cargo = g == AssetGrouping::Cargo || g == AssetGrouping::Supervisor;
        s.column("CÓDIGO", 0, 20).column(cargo ? "DESCRIÇÃO" : "NOME DO ITEM", 20, 80).column("PATRIMÔNIO", 100, 30)
            .column("STATUS", 130, 40).column("DATA", 170, 20).column("MATRÍCULA", 190, 22).column("NOME", 212, 72);
        s.cell("Codigo", 0, 20).cell("NomeItem", 20, 80).cell("Patrimonio", 100, 30).cell("Status", 130, 40)
            .cell("Data", 170, 20, Align::Left, Format::Date).cell("Matricula", 190, 22).cell("Nome", 212, 72);
        QString caption;
        switch (g) {
        case AssetGrouping::Cargo: caption = QStringLiteral("CARGO: "); break;
        case AssetGrouping::Contrato: caption = QStringLiteral("Contrato "); break;
        case AssetGrouping::Setor: caption = QStringLiteral("SETOR: "); break;
        case AssetGrouping::Gerencia: caption = QStringLiteral("GERÊNCIA: "); break;
        case AssetGrouping::Supervisor: caption = QStringLiteral("SUPERVISOR: "); break;
        default: caption = QStringLiteral("ENCARREGADO: "); break;
        }
        // The caption is captured by value because the returned report keeps this function after
        // the local variable is gone.
        grp.header = [caption](const Record &rec) { return caption + rec.value(QStringLiteral("Break")).toString(); };
        break;
    }
    }
    // Added last, since push_back copies the group and a header set afterwards would not reach the
    // section.
    s.groups.push_back(grp);
    return r;
}

// Must keep the same order and the same kind test as exportRow, or values land under the wrong
// heading. "Nome" appears twice: first the item, then the employee.
QStringList AssetRegister::exportHeadings(const ItemKind &kind)
{
    QStringList h = {"Código", "Nome", "Patrimônio", "Descrição", "Status", "Matrícula", "Nome", "Cargo", "Contrato",
                     "Observação"};
    if (kind.letter != QLatin1Char('I'))
        h << "Setor" << "Gerência" << "Supervisor" << "Encarregado";
    return h;
}

QVector<QVariant> AssetRegister::exportRow(const AssetRow &r, const ItemKind &kind)
{
    // The holding date and the warranty are not exported.
    QVector<QVariant> v = {r.codigo, r.nomeItem, r.patrimonio, r.descricao, r.status, r.matricula, r.nome,
                           r.cargo, r.contrato, r.observa};
    if (kind.letter != QLatin1Char('I'))
        v << r.setor << r.turma << r.supervisores << r.encarregado;
    return v;
}

QStringList AssetRegister::materialTypes() const
{
    QStringList out;
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Tipo FROM tipomaterial ORDER BY Tipo")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

std::optional<QString> AssetRegister::itemName(const ItemKind &kind, const QString &codigo) const
{
    return catalogueName(m_db, kind, codigo);
}

} // namespace tav::maintenance
