/*
 * Lists, prints, records and corrects moves of an item between storage locations. A new move
 * changes the stock through StockService and adds its transfloc row in one transaction. altera and
 * exclui both go through corrige, which locks the rows concerned, checks that the record is still
 * as the caller read it, takes the stored move back, and then either rewrites and repeats it or
 * deletes the row. The list and the report build their conditions with the same whereOf, so equal
 * filters select the same moves.
 */
#include "stock/locations/LocationTransfers.h"

#include "data/Db.h"
#include "data/StoredValues.h"
#include "data/module/Calculated.h"
#include "data/module/Dataset.h"
#include "platform/report/Report.h"
#include "stock/core/StockService.h"

#include <QLocale>
#include <QVariant>
#include <cmath>

namespace tav {
namespace {

const QString kInsufficient = QStringLiteral("Quantidade insuficiente no estoque!");
const QString kChanged = QStringLiteral("Esta transferência foi alterada ou excluída em outra estação. "
                                        "Nada foi gravado; confira a lista e repita a operação.");

// The filter's conditions on transfloc, columns prefixed with `p` ("" or "t.").
QString whereOf(const TransferFilter &f, const QString &p, QVariantMap *binds)
{
    // This first condition keeps the text from ever being empty, so callers can put it straight
    // after WHERE. The prefix is needed in the report, where the joined catalogues have a code
    // column too.
    QStringList parts{p + QStringLiteral("codigo IS NOT NULL")};
    // The period applies only when both dates are valid; one date alone is ignored. BETWEEN
    // includes both end days.
    if (f.de.isValid() && f.ate.isValid()) {
        parts << p + QStringLiteral("Data BETWEEN :tl_de AND :tl_ate");
        binds->insert(QStringLiteral("tl_de"), f.de);
        binds->insert(QStringLiteral("tl_ate"), f.ate);
    }
    // A text that names no kind yields null and therefore no condition, so moves of all kinds are
    // selected.
    if (const ItemKind *k = transferkinds::fromText(f.tipo)) {
        parts << p + QStringLiteral("tipo = :tl_tipo");
        binds->insert(QStringLiteral("tl_tipo"), QString(k->letter));
    }
    if (!f.origem.isEmpty()) {
        parts << p + QStringLiteral("LOrigem = :tl_origem");
        binds->insert(QStringLiteral("tl_origem"), f.origem);
    }
    if (!f.destino.isEmpty()) {
        parts << p + QStringLiteral("LDestino = :tl_destino");
        binds->insert(QStringLiteral("tl_destino"), f.destino);
    }
    return parts.join(QStringLiteral(" AND "));
}

// Reads by position, so the statement must select the columns in the order of kRecordColumns.
TransferRecord readRecord(const QSqlQuery &q)
{
    TransferRecord r;
    r.contador = q.value(0).toInt();
    r.data = q.value(1).toDate();
    r.hora = q.value(2).toTime();
    r.codigo = q.value(3).toString();
    r.tipo = q.value(4).toString();
    r.quantidade = q.value(5).toDouble();
    r.origem = q.value(6).toString();
    r.destino = q.value(7).toString();
    r.motivo = q.value(8).toString();
    return r;
}

// A move of nothing, of a negative quantity (which runs backwards and can drive the
// destination below zero) or of a day outside the lists is refused before anything
// is written.
QString refusalOf(double quantidade, const QDate &data)
{
    // An empty result means accepted. The quantity is tested first, so when both values are wrong
    // only its message is returned.
    if (!values::isQuantity(quantidade))
        return values::invalidQuantity();
    if (!values::isDate(data))
        return values::invalidDate();
    return {};
}

// registro and the locked reading in corrige share this list, so sameAs compares values that were
// read in the same way.
const QString kRecordColumns = QStringLiteral("Contador, Data, Hora, codigo, tipo, COALESCE(Quantidade, 0), "
                                              "LOrigem, LDestino, Motivo");

} // namespace

namespace transferkinds {
// Matches the exact text, case included, and returns null for anything else, which whereOf takes
// as no kind filter.
const ItemKind *fromText(const QString &text)
{
    if (text == QLatin1String("EPI"))
        return &itemkind::epis();
    if (text == QLatin1String("Ferramenta"))
        return &itemkind::tools();
    if (text == QLatin1String("Item diverso"))
        return &itemkind::miscellaneous();
    return nullptr;
}

// The way back from a stored letter, ignoring case and surrounding blanks: " e " gives "EPI". An
// unknown letter gives an empty text.
QString textOf(const QString &letter)
{
    const QString l = letter.trimmed().toUpper();
    if (l == QLatin1String("E"))
        return QStringLiteral("EPI");
    if (l == QLatin1String("F"))
        return QStringLiteral("Ferramenta");
    if (l == QLatin1String("I"))
        return QStringLiteral("Item diverso");
    return {};
}
} // namespace transferkinds

// Whole numbers are written without decimals, others with three: 12 gives "12" and 1234.5 gives
// "1,234.500". The tolerance absorbs rounding noise, so 2.9999999999 gives "3". The locale is
// fixed, so the workstation's settings do not change the text.
QString transferQuantityText(double v)
{
    const QLocale c(QLocale::English, QLocale::UnitedStates);
    const bool whole = std::abs(v - std::round(v)) < 1e-9;
    return c.toString(v, 'f', whole ? 0 : 3);
}

// Every field is compared exactly, the quantity too, since both sides are expected to come
// unaltered from the same table row. A field added to the record must be added here, or a change
// to it on another workstation would go unnoticed.
bool TransferRecord::sameAs(const TransferRecord &o) const
{
    return contador == o.contador && data == o.data && hora == o.hora && codigo == o.codigo && tipo == o.tipo
        && quantidade == o.quantidade && origem == o.origem && destino == o.destino && motivo == o.motivo;
}

LocationTransfers::LocationTransfers(QSqlDatabase db) : m_db(std::move(db)) {}
LocationTransfers::~LocationTransfers() = default;

// Creates the dataset on the first call and returns the same one afterwards; it belongs to this
// object, so callers must not delete it. Creating it does not open it, which is left to filtra.
dm::Dataset *LocationTransfers::list()
{
    if (!m_list) {
        m_list = std::make_unique<dm::Dataset>(m_db, QStringLiteral("qTransfLoc"), QStringLiteral("transfloc"));
        m_list->setOrder({QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("codigo")});
        m_list->setPageSize(100);
        m_list->addCalculated(QStringLiteral("Nome"), dm::FieldType::Text, 50);
        m_list->addCalculated(QStringLiteral("Unidade"), dm::FieldType::Text, 20);
        // The kind is passed along with the code because the code alone does not tell which
        // catalogue holds the name and unit.
        m_list->addCalculator(dm::calc::namesByKind(QStringLiteral("tipo"), QStringLiteral("codigo"),
                                                    {QStringLiteral("Nome"), QStringLiteral("Unidade")},
                                                    {QStringLiteral("Nome"), QStringLiteral("Unidade")}));
        // The condition is built from m_filter whenever the dataset asks for it, so a new filter
        // needs no new dataset, only the refresh in filtra.
        m_list->setRowFilter([this] {
            dm::Dataset::RowCondition c;
            c.sql = whereOf(m_filter, QString(), &c.binds);
            return c;
        });
    }
    return m_list.get();
}

// The filter is stored before the dataset is opened or refreshed, so both already work with the
// new conditions. A selection without rows is a success: first() may then return false, and
// isEmpty() keeps the result true.
bool LocationTransfers::filtra(const TransferFilter &filter, QString *error)
{
    m_filter = filter;
    dm::Dataset *ds = list();
    if (!ds->isOpen()) {
        if (!ds->open(error))
            return false;
        // Set only on the first opening, as the dataset stays open between filters; a column the
        // dataset does not know is passed over.
        const QList<QPair<QString, QString>> headings{
            {QStringLiteral("codigo"), QStringLiteral("Código")}, {QStringLiteral("tipo"), QStringLiteral("Tipo")},
            {QStringLiteral("LOrigem"), QStringLiteral("Origem")}, {QStringLiteral("LDestino"), QStringLiteral("Destino")}};
        for (const auto &h : headings)
            if (dm::FieldDef *f = ds->field(h.first))
                f->heading = h.second;
    }
    // The first page of the new selection (refresh alone reads nothing before the
    // first fetch).
    const bool ok = ds->refresh() && (ds->first() || ds->isEmpty());
    if (!ok && error)
        *error = ds->lastErrorText();
    return ok;
}

// found stays false both when the code has no catalogue row and when the statement fails; the
// other members are filled only when it is true.
TransferItem LocationTransfers::item(const ItemKind &kind, const QString &codigo)
{
    TransferItem it;
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Codigo, Nome, Unidade, Localizacao, foto FROM %1 WHERE Codigo = :c")
                  .arg(db::quoteIdentifier(kind.catalogue)),
              {{QStringLiteral("c"), codigo}})
        && q.next()) {
        it.found = true;
        it.codigo = q.value(0).toString();
        it.nome = q.value(1).toString();
        it.unidade = q.value(2).toString();
        it.localizacao = q.value(3).toString();
        it.foto = q.value(4).toByteArray();
    }
    return it;
}

// A balance that StockService does not supply is returned as 0.
double LocationTransfers::saldo(const ItemKind &kind, const QString &codigo, const QString &local)
{
    return StockService(m_db).saldoNoLocal(kind, codigo, local).value_or(0.0);
}

// Takes one move out of a current balance. With 7 now at the origin and a move of 3, it was 10
// before; with 5 now at the destination, it was 2. Any other location keeps its figure, and if
// origin and destination are the same both steps apply and cancel out.
double LocationTransfers::antesDaTransferencia(double agora, const TransferRecord &r, const QString &local)
{
    // Two names are one location as the server compares them.
    auto same = [](const QString &a, const QString &b) {
        return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
    };
    double v = agora;
    if (same(local, r.origem))
        v += r.quantidade;
    if (same(local, r.destino))
        v -= r.quantidade;
    return v;
}

// Quantity and date are checked before the transaction starts, so a refused move touches nothing.
// The stock change and the transfloc row share one transaction, so that neither is kept without
// the other.
TransferOutcome LocationTransfers::transfere(const ItemKind &kind, const QString &codigo, const QString &origem,
                                             const QString &destino, double quantidade, const QDate &data,
                                             const QTime &hora, const QString &motivo)
{
    TransferOutcome out;
    out.message = refusalOf(quantidade, data);
    if (!out.message.isEmpty())
        return out;
    QString refusal, error;
    bool insufficient = false;
    double have = 0;
    int contador = 0;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        // Each run of the lambda starts without a message, so a refusal from an earlier run cannot
        // be reported for a later one.
        refusal.clear();
        // The stock moves first; if that is refused, no transfloc row is written. insufficient and
        // have carry the reason and the balance out to the caller.
        if (!StockService::transfereLocalIn(m_db, kind, codigo, origem, destino, quantidade, true, err, &refusal,
                                            &insufficient, &have))
            return false;
        db::Query ins(m_db);
        if (!ins.run(QStringLiteral("INSERT INTO transfloc (Data, Hora, codigo, tipo, Quantidade, LOrigem, LDestino, Motivo) "
                                    "VALUES (:d, :h, :c, :t, :q, :o, :de, :m)"),
                     {{QStringLiteral("d"), data}, {QStringLiteral("h"), hora}, {QStringLiteral("c"), codigo},
                      {QStringLiteral("t"), QString(kind.letter)}, {QStringLiteral("q"), quantidade},
                      {QStringLiteral("o"), origem}, {QStringLiteral("de"), destino}, {QStringLiteral("m"), motivo}})) {
            *err = ins.lastError();
            return false;
        }
        // The new row's number has to be read from the query that inserted it; it is the key that
        // registro and corrige use later.
        contador = ins.lastInsertId().toInt();
        return true;
    }, &error);
    out.ok = ok;
    out.contador = contador;
    out.insufficient = insufficient;
    out.saldo = have;
    // The most specific reason wins: too little stock, then the refusal given by the stock code,
    // then the database error.
    if (!ok)
        out.message = insufficient ? kInsufficient : (!refusal.isEmpty() ? refusal : error);
    return out;
}

// Nothing is returned both for a missing row and for a failed statement. The record is meant to be
// kept unedited and handed back as lido to altera or exclui.
std::optional<TransferRecord> LocationTransfers::registro(int contador)
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT %1 FROM transfloc WHERE Contador = :n").arg(kRecordColumns),
               {{QStringLiteral("n"), contador}})
        || !q.next())
        return std::nullopt;
    return readRecord(q);
}

TransferOutcome LocationTransfers::altera(const TransferRecord &lido, const TransferRecord &editado)
{
    return corrige(lido, &editado);
}

TransferOutcome LocationTransfers::exclui(const TransferRecord &lido)
{
    return corrige(lido, nullptr);
}

// A null editado means deletion. A correction cannot turn the move into one of another item: code,
// kind and number are taken from lido, and those members of editado are ignored.
TransferOutcome LocationTransfers::corrige(const TransferRecord &lido, const TransferRecord *editado)
{
    TransferOutcome out;
    // The kind comes from the letter stored with the move; without a known kind there is no stock
    // to correct, so the call ends before the transaction.
    const ItemKind *kind = itemkind::fromLetter(lido.tipo);
    if (!kind) {
        out.message = QStringLiteral("Tipo de item desconhecido nesta transferência; nada foi gravado.");
        return out;
    }
    if (editado) {
        out.message = refusalOf(editado->quantidade, editado->data);
        if (!out.message.isEmpty())
            return out;
    }
    QString refusal, error;
    bool changed = false;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        refusal.clear();
        changed = false;
        // The registry rows of every location involved, the catalogue row, as every
        // movement of the item, then the recorded row: two workstations correcting
        // one move wait for each other here.
        QStringList locais{lido.origem, lido.destino};
        if (editado)
            locais << editado->origem << editado->destino;
        // The edited locations are locked along with the stored ones, because the repeated move
        // will change them too.
        for (const QString &l : locais)
            if (!StockService::lockLocationIn(m_db, *kind, lido.codigo, l, err, &refusal))
                return false;
        db::Query cat(m_db);
        if (!cat.run(QStringLiteral("SELECT Codigo FROM %1 WHERE Codigo = :c FOR UPDATE")
                         .arg(db::quoteIdentifier(kind->catalogue)),
                     {{QStringLiteral("c"), lido.codigo}})) {
            *err = cat.lastError();
            return false;
        }
        db::Query row(m_db);
        // Read again under the lock, so that no other workstation can alter the row between this
        // check and the writes below.
        if (!row.run(QStringLiteral("SELECT %1 FROM transfloc WHERE Contador = :n FOR UPDATE").arg(kRecordColumns),
                     {{QStringLiteral("n"), lido.contador}})) {
            *err = row.lastError();
            return false;
        }
        // A row that is gone, or differs in any field, ends the attempt before the first write.
        // Undoing a move other than the stored one would leave the balances wrong.
        if (!row.next() || !readRecord(row).sameAs(lido)) {
            changed = true;
            return false;
        }
        // Undo the move as stored: the origin gets its quantity back.
        if (!StockService::transfereLocalIn(m_db, *kind, lido.codigo, lido.destino, lido.origem, lido.quantidade,
                                            false, err, &refusal))
            return false;
        db::Query w(m_db);
        // The row is updated first and the corrected move is then repeated with the same values;
        // the result of that move decides whether the transaction succeeds.
        if (editado) {
            if (!w.run(QStringLiteral("UPDATE transfloc SET Data = :d, Hora = :h, LOrigem = :o, LDestino = :de, "
                                      "Quantidade = :q, Motivo = :m WHERE Contador = :n"),
                       {{QStringLiteral("d"), editado->data}, {QStringLiteral("h"), editado->hora},
                        {QStringLiteral("o"), editado->origem}, {QStringLiteral("de"), editado->destino},
                        {QStringLiteral("q"), editado->quantidade}, {QStringLiteral("m"), editado->motivo},
                        {QStringLiteral("n"), lido.contador}})) {
                *err = w.lastError();
                return false;
            }
            return StockService::transfereLocalIn(m_db, *kind, lido.codigo, editado->origem, editado->destino,
                                                  editado->quantidade, false, err, &refusal);
        }
        // The undo above has already put the stock right, so deletion only has to remove the row.
        if (!w.run(QStringLiteral("DELETE FROM transfloc WHERE Contador = :n"), {{QStringLiteral("n"), lido.contador}})) {
            *err = w.lastError();
            return false;
        }
        return true;
    }, &error);
    out.ok = ok;
    out.changed = changed;
    out.contador = lido.contador;
    // A changed record takes precedence, as the lambda then leaves without setting a refusal or a
    // database error.
    if (!ok)
        out.message = changed ? kChanged : (!refusal.isEmpty() ? refusal : error);
    return out;
}

// relatorio repeats the name as its own literal, so a change here has to be made there too.
reporting::ReportKey LocationTransfers::chaveRelatorio()
{
    reporting::ReportKey key;
    key.numero = 158;
    key.nome = QStringLiteral("Relato");
    key.tituloPadrao = QStringLiteral("RELAÇÃO DE TRANSFERÊNCIAS ENTRE LOCAIS DE ARMAZENAGEM");
    key.criaRegistro = true;
    key.codigoFixo = QStringLiteral("REL-0160");
    key.dataRevisaoFixa = QDate(2016, 9, 25);
    return key;
}

// Uses the filter passed in, not the one stored by filtra, so it can print a selection other than
// the one on screen. Rows are read by its own query rather than from the paged list.
report::Report LocationTransfers::relatorio(const TransferFilter &filter, QString *error)
{
    using namespace report;
    Report r;
    r.name = QStringLiteral("Relato");
    r.orientation = QPageLayout::Landscape;
    QVariantMap binds;
    const QString where = whereOf(filter, QStringLiteral("t."), &binds);
    db::Query q(m_db);
    q.setForwardOnly(true);
    // Each join also tests the kind, so at most one catalogue can supply the name and a code used
    // in two catalogues is not confused. A move whose item has left the catalogue is still
    // printed, without name or unit. Contador settles the order of moves with equal date, time and
    // code.
    const bool read = q.run(QStringLiteral("SELECT t.Data, t.Hora, t.codigo, t.tipo, COALESCE(f.Nome, e.Nome, i.Nome) AS Nome, "
                         "t.Quantidade, COALESCE(f.Unidade, e.Unidade, i.Unidade) AS Unidade, t.LOrigem, t.LDestino, t.Motivo "
                         "FROM transfloc t "
                         "LEFT JOIN itens f ON t.tipo = 'F' AND f.Codigo = t.codigo "
                         "LEFT JOIN epi e ON t.tipo = 'E' AND e.Codigo = t.codigo "
                         "LEFT JOIN insumos i ON t.tipo = 'I' AND i.Codigo = t.codigo "
                         "WHERE %1 ORDER BY t.Data, t.Hora, t.codigo, t.Contador")
              .arg(where),
          binds);
    if (!read) {
        if (error)
            *error = db::errorText(q.lastError());
        // After a failure the report still has a section, with no rows, so the caller tells the
        // failure from an empty selection by error alone.
        r.addSection(std::make_shared<ListRowSource>(QStringList{}, QVector<Values>{}));
        return r;
    }
    if (error)
        error->clear();
    // The query is handed over before any row is fetched. It is forward-only, so a next() here
    // would lose the first move from the report.
    Section &s = r.addSection(std::make_shared<QueryRowSource>(q));
    s.field(QStringLiteral("DATA"), QStringLiteral("Data"), 0, 18, Align::Left, Format::Date)
        .field(QStringLiteral("HORA"), QStringLiteral("Hora"), 18, 12, Align::Left, Format::Time)
        .field(QStringLiteral("CÓDIGO"), QStringLiteral("codigo"), 30, 18)
        .field(QStringLiteral("TIPO"), QStringLiteral("tipo"), 48, 12)
        .field(QStringLiteral("DESCRIÇÃO DO ITEM"), QStringLiteral("Nome"), 60, 104);
    s.column(QStringLiteral("QUANTIDADE"), 164, 26, Align::Right);
    // The quantity goes through formatQuantity3 and so needs a computed cell. Such a cell has no
    // field, hence its own CSV name and the separate heading at the same position.
    Cell qty;
    qty.value = [](const Record &rec) { return QVariant(formatQuantity3(rec.value(QStringLiteral("Quantidade")).toDouble())); };
    qty.xMm = 164;
    qty.widthMm = 26;
    qty.align = Align::Right;
    qty.csvName = QStringLiteral("QUANTIDADE");
    s.add(qty);
    s.cell(QStringLiteral("Unidade"), 192, 14);
    s.column(QStringLiteral("ORIGEM / DESTINO"), 208, 76);
    s.cell(QStringLiteral("LOrigem"), 208, 76);
    // Printed on the second line, directly below the origin, which is why the two share one
    // heading.
    s.cell(QStringLiteral("LDestino"), 208, 76, Align::Left, Format::Text, 1);
    // The reason also stands on the second line, from 48 to 190, and wraps within that width so
    // that long texts stay clear of the destination at 208.
    Cell motivo;
    motivo.field = QStringLiteral("Motivo");
    motivo.xMm = 48;
    motivo.widthMm = 142;
    motivo.line = 1;
    motivo.wrap = true;
    motivo.style.italic = true;
    s.add(motivo);
    s.ruleBetweenRecords = true;
    return r;
}

} // namespace tav
