/*
 * Reads and writes the detail lists of one catalogue item: its holders, purchases, open
 * requisitions, composition and calibrations. Table names that vary by kind come from m_kind and
 * are put into the SQL as text, because identifiers cannot be bound, while the callers' values go
 * in as binds. The methods that take an error pointer fill it only when it is not null. State kept
 * between calls is the requisitions dataset and the item code that its row filter reads, so
 * openRequisitions sets the code before each refresh. copyComposition builds on components,
 * running it inside its own transaction.
 */
#include "registries/core/ItemTabs.h"

#include "data/Db.h"
#include "data/module/Calculated.h"
#include "data/module/Dataset.h"

namespace tav::registry {

ItemTabs::ItemTabs(QSqlDatabase db, const RegistryKind &kind) : m_db(std::move(db)), m_kind(kind) {}
// Defined here, where Dataset.h is included, because destroying m_requisitions needs the complete
// dm::Dataset type.
ItemTabs::~ItemTabs() = default;

// Merges custody and pending rows in one union, where ord (0 held, 1 reserved) keeps the two
// groups apart when sorting. The CASE terms give NULL for held rows, so date and time order only
// the reserved tools; for EPIs just the group order is fixed. The left join keeps rows whose
// matricula has no employee and names them "N/C". The union text is built for misc items too,
// although they run miscSql, so m_kind.item must be valid for them as well.
QList<Holder> ItemTabs::holders(const QString &codigo, QString *error)
{
    QList<Holder> out;
    db::Query q(m_db);
    // Qt wants forward-only mode set before the query runs; the rows are read once, from first to
    // last, so no backward movement is needed.
    q.setForwardOnly(true);
    // Held rows first, then the reserved ones (tools by date and time).
    const QString sql = QStringLiteral(
        "SELECT h.matricula, COALESCE(e.Nome, 'N/C'), h.data, h.hora, h.patrimonio, h.quantidade, h.numeroresp "
        "FROM (SELECT 0 AS ord, matricula, data, hora, patrimonio, quantidade, numeroresp FROM %1 WHERE codigo = :c "
        "      UNION ALL "
        "      SELECT 1, matricula, %2, hora, patrimonio, quantidade, NULL FROM %3 WHERE codigo = :c) h "
        "LEFT JOIN empregados e ON e.Matricula = h.matricula ORDER BY h.ord%4")
                            .arg(m_kind.item->custodyTable, m_kind.pendingDateColumn, m_kind.pendingTable,
                                 m_kind.isEpi ? QString()
                                              : QStringLiteral(", CASE WHEN h.ord = 1 THEN h.data END, "
                                                               "CASE WHEN h.ord = 1 THEN h.hora END"));
    // Misc items: issued and reserved rows are one table, the reserved ones without term.
    const QString miscSql = QStringLiteral(
        "SELECT h.matricula, COALESCE(e.Nome, 'N/C'), h.data, h.hora, h.patrimonio, h.quantidade, h.numerotermo "
        "FROM saidainsumos h LEFT JOIN empregados e ON e.Matricula = h.matricula WHERE h.codigo = :c");
    if (!q.run(m_kind.isMisc ? miscSql : sql, {{QStringLiteral("c"), codigo}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return out;
    }
    while (q.next()) {
        Holder h;
        h.matricula = q.value(0).toString();
        h.nome = q.value(1).toString();
        h.data = q.value(2).toDate();
        h.hora = q.value(3).toTime();
        h.patrimonio = q.value(4).toString();
        h.quantidade = q.value(5).toDouble();
        // Kept as a variant so that the NULL of a reserved row stays distinct from a number 0. For
        // misc items this column carries numerotermo instead.
        h.numeroresp = q.value(6);
        out << h;
    }
    return out;
}

// Both SELECTs return the same eleven columns in the same order, so one loop reads either; misc
// purchases have no CA, and NULL stands in for it and its date. Lines come in date order. When
// total is given it is written on both paths: the sum on success, 0 on failure.
QList<Purchase> ItemTabs::purchases(const QString &codigo, double *total, QString *error)
{
    QList<Purchase> out;
    double sum = 0;
    db::Query q(m_db);
    q.setForwardOnly(true);
    const QString sql = m_kind.isMisc
        ? QStringLiteral("SELECT a.NotaFiscal, a.Fornecedor, f.Nome, a.Data, a.Pedido, a.Quantidade, a.ValUnitario, "
                         "NULL, NULL, a.fabricante, a.Local FROM comprainsumos a "
                         "LEFT JOIN fornecedores f ON f.Codigo = a.Fornecedor WHERE a.Codigo = :c ORDER BY a.Data")
        : QStringLiteral("SELECT a.NotaFiscal, a.Fornecedor, f.Nome, a.Data, a.Pedido, a.Qtdade, a.ValUnitario, "
                         "a.CA, a.Dataca, a.Fabricante, a.Local FROM aquisicoes a "
                         "LEFT JOIN fornecedores f ON f.Codigo = a.Fornecedor "
                         "WHERE a.Item = :c AND a.Tipo = :t ORDER BY a.Data");
    QVariantMap binds{{QStringLiteral("c"), codigo}};
    // Only the aquisicoes query has a :t placeholder; that table is filtered by item letter as
    // well as by code, while comprainsumos is filtered by code alone.
    if (!m_kind.isMisc)
        binds.insert(QStringLiteral("t"), QString(m_kind.item->letter));
    if (!q.run(sql, binds)) {
        if (error)
            *error = db::errorText(q.lastError());
        if (total)
            *total = 0;
        return out;
    }
    while (q.next()) {
        Purchase p;
        p.notaFiscal = q.value(0).toString();
        p.fornecedor = q.value(1).toString();
        p.nomeFornece = q.value(2).toString();
        p.data = q.value(3).toDate();
        p.pedido = q.value(4).toString();
        p.qtdade = q.value(5).toDouble();
        p.valUnitario = q.value(6).toDouble();
        p.ca = q.value(7).toString();
        p.dataca = q.value(8).toDate();
        p.fabricante = q.value(9).toString();
        // A zero price or quantity adds nothing in either case, so the condition matters for
        // negative values: a line of -2 at 5.00 lowers a tool or misc total by 10.00 but leaves an
        // EPI total as it was. The line itself is listed either way.
        p.local = q.value(10).toString();
        // The EPI total counts only lines with a price and a quantity.
        if (!m_kind.isEpi || (p.valUnitario > 0 && p.qtdade > 0))
            sum += p.valUnitario * p.qtdade;
        out << p;
    }
    if (total)
        *total = sum;
    return out;
}

// Builds the dataset on the first call and reuses it afterwards, changing only the item code
// behind its filter. Lines already supplied in full are dropped, and supplier names are added at
// the end with one query for the whole list instead of one per line.
QList<Requisition> ItemTabs::openRequisitions(const QString &codigo, QString *error)
{
    QList<Requisition> out;
    if (!m_requisitions) {
        m_requisitions = std::make_unique<dm::Dataset>(m_db, QStringLiteral("qRequisitado"), QStringLiteral("requisita"));
        m_requisitions->setOrder({QStringLiteral("DtEntrega"), QStringLiteral("Fornecedor")});
        m_requisitions->addCalculated(QStringLiteral("QtdFornece"), dm::FieldType::Float);
        m_requisitions->addCalculated(QStringLiteral("DataFornece"), dm::FieldType::Date);
        m_requisitions->addCalculated(QStringLiteral("Atraso"), dm::FieldType::Integer);
        m_requisitions->addCalculated(QStringLiteral("nomefornecedor"), dm::FieldType::Text, 50);
        m_requisitions->addCalculator(dm::calc::requisitionLine());
        m_requisitions->setPageSize(500);
        // Copied into the lambda below, since the filter outlives this call. The lambda also keeps
        // this, reading m_reqCodigo each time it is called, so one dataset can serve one item
        // after another.
        const QString letter(m_kind.item->letter);
        m_requisitions->setRowFilter([this, letter]() {
            return dm::Dataset::RowCondition{QStringLiteral("Codigo = :rq_c AND Tipo = :rq_t"),
                                             {{QStringLiteral("rq_c"), m_reqCodigo}, {QStringLiteral("rq_t"), letter}}};
        });
        QString err;
        if (!m_requisitions->open(&err)) {
            if (error)
                *error = err;
            // Dropping the dataset that failed to open makes the next call build and open it
            // again; otherwise the null test above would skip the opening and use a closed
            // dataset.
            m_requisitions.reset();
            return out;
        }
    }
    // Must come before refresh(), because the row filter takes the item code from this member and
    // would otherwise select the previous item's lines.
    m_reqCodigo = codigo;
    dm::Dataset &ds = *m_requisitions;
    ds.refresh();
    // The page size is 500, so an item with 1,200 lines needs three pages. The loop has no body
    // because fetchMore does the work in the condition; it ends when nothing is left or a fetch
    // fails. The row count is taken only after it.
    while (ds.canFetchMore() && ds.fetchMore()) {
    }
    const int n = ds.loadedCount();
    // Positions are looked up by name once, before the loop, rather than for every row.
    const int fAuto = ds.fieldIndex(QStringLiteral("AutoNumero")), fNum = ds.fieldIndex(QStringLiteral("Numero")),
              fCod = ds.fieldIndex(QStringLiteral("Codigo")), fTipo = ds.fieldIndex(QStringLiteral("Tipo")),
              fQtd = ds.fieldIndex(QStringLiteral("Qtdade")), fObs = ds.fieldIndex(QStringLiteral("Observacao")),
              fPed = ds.fieldIndex(QStringLiteral("Pedido")), fEnt = ds.fieldIndex(QStringLiteral("DtEntrega")),
              fForn = ds.fieldIndex(QStringLiteral("Fornecedor")), fQf = ds.fieldIndex(QStringLiteral("QtdFornece")),
              fDf = ds.fieldIndex(QStringLiteral("DataFornece")), fAtr = ds.fieldIndex(QStringLiteral("Atraso"));
    QStringList suppliers;
    for (int r = 0; r < n; ++r) {
        Requisition q;
        q.autoNumero = ds.valueAt(r, fAuto).toInt();
        q.numero = ds.valueAt(r, fNum).toInt();
        q.codigo = ds.valueAt(r, fCod).toString();
        q.tipo = ds.valueAt(r, fTipo).toString();
        q.qtdade = ds.valueAt(r, fQtd).toDouble();
        q.observacao = ds.valueAt(r, fObs).toString();
        q.pedido = ds.valueAt(r, fPed).toString();
        q.fornecedor = ds.valueAt(r, fForn).toString();
        q.qtdFornece = ds.valueAt(r, fQf).toDouble();
        q.atraso = ds.valueAt(r, fAtr).toInt();
        // A line for 10 with 4 supplied gets "N" and stays; with 10 or more supplied it gets "S"
        // and is skipped just below, so each returned line carries "N". A line for 0 counts as
        // received even with nothing supplied, since 0 >= 0.
        q.recebido = q.qtdFornece >= q.qtdade ? QStringLiteral("S") : QStringLiteral("N");
        if (q.qtdFornece >= q.qtdade)
            continue; // fully received: not in the grid
        // Dates up to and including 1 January 1900 count as no date, and so does an invalid date,
        // which Qt orders before valid ones. The field then keeps the default value of the new
        // Requisition.
        const QDate entrega = ds.valueAt(r, fEnt).toDate(), fornece = ds.valueAt(r, fDf).toDate();
        if (entrega > QDate(1900, 1, 1))
            q.dtEntrega = entrega;
        if (fornece > QDate(1900, 1, 1))
            q.dataFornece = fornece;
        suppliers << q.fornecedor;
        out << q;
    }
    // An empty list must skip this step, because "IN ()" without values is not valid SQL.
    if (!out.isEmpty()) {
        suppliers.removeDuplicates();
        QStringList marks;
        QVariantMap b;
        // Makes one numbered placeholder per distinct supplier, so two suppliers give ":f0,:f1"
        // with binds f0 and f1, and the codes never enter the SQL text.
        for (int i = 0; i < suppliers.size(); ++i) {
            marks << QStringLiteral(":f%1").arg(i);
            b.insert(QStringLiteral("f%1").arg(i), suppliers.at(i));
        }
        QHash<QString, QString> names;
        db::Query f(m_db);
        // A failure here is not reported: the requisitions are still returned, with empty supplier
        // names. Keys are upper-cased on storing and on lookup, so a requisition with "ab1" finds
        // a supplier row read as "AB1".
        if (f.run(QStringLiteral("SELECT Codigo, Nome FROM fornecedores WHERE Codigo IN (%1)").arg(marks.join(QLatin1Char(','))), b))
            while (f.next())
                names.insert(f.value(0).toString().toUpper(), f.value(1).toString());
        for (Requisition &r : out)
            r.nomeFornecedor = names.value(r.fornecedor.toUpper());
    }
    return out;
}

// Patrimonio is fixed by the filter, so the lines effectively come in Item order. error is written
// only on failure and never cleared, which lets copyComposition pass one string to two reads and
// test it once afterwards.
QList<Component> ItemTabs::components(const QString &codigo, const QString &patrimonio, QString *error)
{
    QList<Component> out;
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT Contador, Codigo, Patrimonio, coditem, Item, patitem, MostraTermo, Quantidade "
                              "FROM %1 WHERE Codigo = :c AND Patrimonio = :p ORDER BY Patrimonio, Item").arg(m_kind.compositionTable),
               {{QStringLiteral("c"), codigo}, {QStringLiteral("p"), patrimonio}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return out;
    }
    while (q.next()) {
        Component c;
        c.contador = q.value(0).toInt();
        c.codigo = q.value(1).toString();
        c.patrimonio = q.value(2).toString();
        c.coditem = q.value(3).toString();
        c.item = q.value(4).toString();
        c.patitem = q.value(5).toString();
        c.mostraTermo = q.value(6).toString();
        c.quantidade = q.value(7).toDouble();
        out << c;
    }
    return out;
}

// contador decides the statement: above 0 the row is updated, otherwise a row is inserted and its
// new key is written back into c, so that saving the same object again updates it. The update also
// sets Codigo and Patrimonio, so it can move a line to another unit.
bool ItemTabs::saveComponent(Component &c, QString *error)
{
    QVariantMap b{{QStringLiteral("c"), c.codigo},     {QStringLiteral("p"), c.patrimonio},
                  {QStringLiteral("ci"), c.coditem},   {QStringLiteral("i"), c.item},
                  {QStringLiteral("pi"), c.patitem},   {QStringLiteral("m"), c.mostraTermo},
                  {QStringLiteral("q"), c.quantidade}};
    db::Query q(m_db);
    bool ok;
    if (c.contador > 0) {
        b.insert(QStringLiteral("n"), c.contador);
        ok = q.run(QStringLiteral("UPDATE %1 SET Codigo = :c, Patrimonio = :p, coditem = :ci, Item = :i, "
                                  "patitem = :pi, MostraTermo = :m, Quantidade = :q WHERE Contador = :n").arg(m_kind.compositionTable),
                   b);
    } else {
        ok = q.run(QStringLiteral("INSERT INTO %1 (Codigo, Patrimonio, coditem, Item, patitem, MostraTermo, "
                                  "Quantidade) VALUES (:c, :p, :ci, :i, :pi, :m, :q)").arg(m_kind.compositionTable),
                   b);
        if (ok)
            c.contador = q.lastInsertId().toInt();
    }
    if (!ok && error)
        *error = db::errorText(q.lastError());
    return ok;
}

// The result tells whether the statement ran, not whether a row was there to delete.
bool ItemTabs::deleteComponent(int contador, QString *error)
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("DELETE FROM %1 WHERE Contador = :n").arg(m_kind.compositionTable), {{QStringLiteral("n"), contador}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    return true;
}

// Merges the composition of unit origem into unit destino of the same item: a source line updates
// its counterpart or is inserted, and target lines without a counterpart stay unless clearFirst is
// set. With clearFirst, origem must differ from destino, because the source is read after the
// deletion. A false from the lambda reports the work as failed to inTransaction.
bool ItemTabs::copyComposition(const QString &codigo, const QString &origem, const QString &destino, bool clearFirst,
                               QString *error)
{
    return db::inTransaction(m_db, [&](QSqlError *e) {
        // Each statement goes through this helper so that its database error reaches inTransaction
        // through e before the lambda gives up.
        auto run = [&](const QString &sql, const QVariantMap &b) {
            db::Query q(m_db);
            if (!q.run(sql, b)) {
                *e = q.lastError();
                return false;
            }
            return true;
        };
        if (clearFirst
            && !run(QStringLiteral("DELETE FROM %1 WHERE Codigo = :c AND Patrimonio = :d").arg(m_kind.compositionTable),
                    {{QStringLiteral("c"), codigo}, {QStringLiteral("d"), destino}}))
            return false;
        QString err;
        const QList<Component> from = components(codigo, origem, &err);
        // Read after the optional deletion and on the same connection, so with clearFirst this
        // list is empty and the source lines are inserted. It is not extended while copying, so
        // lines inserted by the loop are not candidates for later matches.
        const QList<Component> to = components(codigo, destino, &err);
        if (!err.isEmpty())
            return false;
        for (const Component &o : from) {
            const Component *match = nullptr;
            for (const Component &d : to) {
                // The component code identifies a line when the source has one, even if the Item
                // texts differ; a blank code, spaces included, falls back to comparing the Item
                // text. Both comparisons are exact, and the first match in Item order wins.
                const bool same = o.coditem.trimmed().isEmpty() ? d.item == o.item : d.coditem == o.coditem;
                if (same) {
                    match = &d;
                    break;
                }
            }
            if (match) {
                // Leaves coditem and patitem of the target line alone. The insert branch does not
                // carry patitem over either, so the source unit's value does not reach the other
                // unit.
                if (!run(QStringLiteral("UPDATE %1 SET Item = :i, Quantidade = :q, MostraTermo = :m WHERE Contador = :n").arg(m_kind.compositionTable),
                         {{QStringLiteral("i"), o.item}, {QStringLiteral("q"), o.quantidade},
                          {QStringLiteral("m"), o.mostraTermo}, {QStringLiteral("n"), match->contador}}))
                    return false;
            } else if (!run(QStringLiteral("INSERT INTO %1 (Codigo, Item, Quantidade, MostraTermo, coditem, "
                                           "Patrimonio) VALUES (:c, :i, :q, :m, :ci, :d)").arg(m_kind.compositionTable),
                            {{QStringLiteral("c"), o.codigo}, {QStringLiteral("i"), o.item},
                             {QStringLiteral("q"), o.quantidade}, {QStringLiteral("m"), o.mostraTermo},
                             {QStringLiteral("ci"), o.coditem}, {QStringLiteral("d"), destino}})) {
                return false;
            }
        }
        return true;
    }, error);
}

// Tells two cases apart by null against empty: a null string means no such item or a failed query,
// while an item whose name is NULL gives an empty, non-null string. Callers must test isNull(),
// not isEmpty(), to learn whether the item exists.
QString ItemTabs::toolName(const QString &codigo)
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT Nome FROM %1 WHERE Codigo = :c").arg(m_kind.item->catalogue), {{QStringLiteral("c"), codigo}}) || !q.next())
        return QString();
    return q.value(0).toString().isNull() ? QStringLiteral("") : q.value(0).toString();
}

// A failed query gives an empty list, just like an item without units.
QStringList ItemTabs::assetNumbers(const QString &codigo)
{
    QStringList out;
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Patrimonio FROM %1 WHERE Codigo = :c ORDER BY Patrimonio").arg(m_kind.item->unitsTable),
              {{QStringLiteral("c"), codigo}}))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

// Ordered by departure date and time, with rid as the tie-breaker, so that rows sharing both keep
// the same order from one read to the next.
QList<Calibration> ItemTabs::calibrations(const QString &codigo, QString *error)
{
    QList<Calibration> out;
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT rid, Codigo, Patrimonio, DataIda, HoraIda, Data, Hora, DataPrevista, Reponsavel, "
                              "Observacao FROM %1 WHERE Codigo = :c ORDER BY DataIda, HoraIda, rid")
                   .arg(m_kind.testsTable),
               {{QStringLiteral("c"), codigo}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return out;
    }
    while (q.next()) {
        Calibration c;
        c.rid = q.value(0).toLongLong();
        c.codigo = q.value(1).toString();
        c.patrimonio = q.value(2).toString();
        c.dataIda = q.value(3).toDate();
        c.horaIda = q.value(4).toTime();
        c.data = q.value(5).toDate();
        c.hora = q.value(6).toTime();
        c.dataPrevista = q.value(7).toDate();
        c.reponsavel = q.value(8).toString();
        c.observacao = q.value(9).toString();
        out << c;
    }
    return out;
}

// Several rows may share item, unit and departure date; the one with the lowest rid is taken. 0
// means no match or a failed query, and saveCalibration treats a rid of 0 as a new row.
qint64 ItemTabs::findCalibration(const QString &codigo, const QString &patrimonio, const QDate &dataIda)
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT rid FROM %1 WHERE Codigo = :c AND Patrimonio = :p AND DataIda = :d ORDER BY rid LIMIT 1")
                   .arg(m_kind.testsTable),
               {{QStringLiteral("c"), codigo}, {QStringLiteral("p"), patrimonio}, {QStringLiteral("d"), dataIda}})
        || !q.next())
        return 0;
    return q.value(0).toLongLong();
}

// Updates when rid is above 0, otherwise inserts and stores the new rid in c. Unlike
// saveComponent, the update uses Codigo as a condition and does not set it: a calibration can
// change unit but not item, and a rid belonging to another item changes nothing.
bool ItemTabs::saveCalibration(Calibration &c, QString *error)
{
    QVariantMap b{{QStringLiteral("c"), c.codigo},         {QStringLiteral("p"), c.patrimonio},
                  {QStringLiteral("di"), c.dataIda},       {QStringLiteral("hi"), c.horaIda},
                  {QStringLiteral("d"), c.data},           {QStringLiteral("h"), c.hora},
                  {QStringLiteral("dp"), c.dataPrevista},  {QStringLiteral("r"), c.reponsavel},
                  {QStringLiteral("o"), c.observacao}};
    db::Query q(m_db);
    bool ok;
    if (c.rid > 0) {
        b.insert(QStringLiteral("rid"), c.rid);
        ok = q.run(QStringLiteral("UPDATE %1 SET Patrimonio = :p, DataIda = :di, HoraIda = :hi, Data = :d, Hora = :h, "
                                  "DataPrevista = :dp, Reponsavel = :r, Observacao = :o WHERE rid = :rid AND Codigo = :c")
                       .arg(m_kind.testsTable),
                   b);
    } else {
        ok = q.run(QStringLiteral("INSERT INTO %1 (Codigo, Patrimonio, DataIda, HoraIda, Data, Hora, DataPrevista, "
                                  "Reponsavel, Observacao) VALUES (:c, :p, :di, :hi, :d, :h, :dp, :r, :o)")
                       .arg(m_kind.testsTable),
                   b);
        if (ok)
            c.rid = q.lastInsertId().toLongLong();
    }
    if (!ok && error)
        *error = db::errorText(q.lastError());
    return ok;
}

// Needs only the rid, with no check of the item code; as in deleteComponent, true means that the
// statement ran, even if it matched no row.
bool ItemTabs::deleteCalibration(qint64 rid, QString *error)
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("DELETE FROM %1 WHERE rid = :rid").arg(m_kind.testsTable), {{QStringLiteral("rid"), rid}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    return true;
}

} // namespace tav::registry
