/*
 * Fills the calculated fields of a page of dataset rows and answers the same price and purchase
 * questions outside a dataset. The factories return a Calculator that is later called with a row
 * range: it collects the distinct codes of those rows, fetches them from the source tables in sets
 * rather than row by row, and writes the results with setCalc. Database rows and dataset rows meet
 * through a folded text key, so both sides must be folded the same way. Prices follow one rule
 * throughout: a UnitBase above 0 wins, otherwise the newest purchase line decides.
 */
#include "data/module/Calculated.h"
#include "data/module/Supply.h"

#include "data/ItemKind.h"
#include "platform/Days.h"

#include "data/Db.h"
#include "platform/Clock.h"

#include <QDate>
#include <QHash>
#include <QSet>

namespace tav::dm::calc {

namespace {
// Table and column names cannot be bound as values, so they go into the SQL text quoted.
QString q(const QString &c) { return db::quoteIdentifier(c); }

// Joins the folded parts with the control character U+001F, so that the pairs ("1", "23") and
// ("12", "3") do not both become "123". For a single value the result equals fold(), which lets
// these keys be looked up in the hashes that lastPurchases builds.
QString foldKey(const QVector<QVariant> &vals)
{
    QStringList parts;
    for (const QVariant &v : vals)
        parts << fold(v);
    return parts.join(QChar(0x1f));
}

// Each value list holds just the requested columns, in the order of cols, without the key columns.
struct Keyed {
    QHash<QString, QVector<QVariant>> byKey; // folded key -> source values
};

// One statement: SELECT keys, cols FROM table WHERE (keys) match any of the rows'.
bool fetchKeyed(QSqlDatabase db, const QString &table, const QStringList &sourceKeys, const QStringList &cols,
                const QList<QVector<QVariant>> &keys, Keyed *out, const QString &extraWhere = QString(),
                const QVariantMap &extraBinds = {})
{
    // An empty IN list is not valid standard SQL. No keys therefore counts as success with nothing
    // found.
    if (keys.isEmpty())
        return true;
    QStringList select, ors;
    for (const QString &k : sourceKeys)
        select << q(k);
    for (const QString &c : cols)
        select << q(c);
    // The key values take the names b0, b1 and so on in this same map, so extraBinds must use
    // other names or its values would be replaced.
    QVariantMap binds = extraBinds;
    int n = 0;
    for (const auto &key : keys) {
        QStringList ands;
        for (int i = 0; i < sourceKeys.size(); ++i) {
            // The counter runs on across the rows: with two key columns the first key takes b0 and
            // b1, the second b2 and b3.
            const QString p = QStringLiteral("b%1").arg(n++);
            ands << QStringLiteral("%1 = :%2").arg(q(sourceKeys[i]), p);
            binds.insert(p, key[i]);
        }
        ors << (ands.size() == 1 ? ands.first() : QStringLiteral("(%1)").arg(ands.join(QStringLiteral(" AND "))));
    }
    QString sql;
    // With one key column there is one placeholder per key, so the shorter IN form can reuse the
    // names b0 to b(n-1) bound above.
    if (sourceKeys.size() == 1) {
        QStringList ph;
        for (int i = 0; i < n; ++i)
            ph << QStringLiteral(":b%1").arg(i);
        sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4)")
                  .arg(select.join(QStringLiteral(", ")), q(table), q(sourceKeys.first()), ph.join(QStringLiteral(", ")));
    } else {
        // The outer parentheses matter once extraWhere is appended: AND binds tighter than OR, so
        // without them the extra condition would restrict just the last key.
        sql = QStringLiteral("SELECT %1 FROM %2 WHERE (%3)")
                  .arg(select.join(QStringLiteral(", ")), q(table), ors.join(QStringLiteral(" OR ")));
    }
    if (!extraWhere.isEmpty())
        sql += QStringLiteral(" AND ") + extraWhere;
    db::Query qq(db);
    qq.setForwardOnly(true);
    if (!qq.run(sql, binds))
        return false; // a failing look-up leaves the fields empty
    while (qq.next()) {
        QVector<QVariant> k, v;
        // Columns are read by position, key columns first and then cols, exactly as the select
        // list was built.
        for (int i = 0; i < sourceKeys.size(); ++i)
            k << qq.value(i);
        for (int i = 0; i < cols.size(); ++i)
            v << qq.value(sourceKeys.size() + i);
        const QString fk = foldKey(k);
        if (!out->byKey.contains(fk)) // the first row wins, as a look-up takes the first
            out->byKey.insert(fk, v);
    }
    return true;
}

// Returns each key of rows first to last once, and gives in rowKey the folded key of each row at
// position r - first. Rows that want refuses, or that have a null key part, keep a null string
// there. Pass a fresh rowKey, since skipped rows are not cleared.
QList<QVector<QVariant>> distinctKeys(Dataset &ds, int first, int last, const QVector<int> &fields, QVector<QString> *rowKey,
                                      const std::function<bool(int)> &want = {})
{
    QList<QVector<QVariant>> out;
    QSet<QString> seen;
    rowKey->resize(last - first + 1);
    for (int r = first; r <= last; ++r) {
        if (want && !want(r))
            continue;
        QVector<QVariant> k;
        bool missing = false;
        for (int f : fields) {
            const QVariant v = ds.valueAt(r, f);
            if (v.isNull() || !v.isValid())
                missing = true;
            k << v;
        }
        if (missing)
            continue;
        const QString fk = foldKey(k);
        (*rowKey)[r - first] = fk;
        // The folded form just detects duplicates. The key handed on keeps the values as they
        // stand in the first row that had them, and these are what the statement binds.
        if (!seen.contains(fk)) {
            seen.insert(fk);
            out << k;
        }
    }
    return out;
}

// Keeps the order of names, with -1 standing for a field the dataset does not have, so the result
// can be walked in parallel with a column list.
QVector<int> indexes(Dataset &ds, const QStringList &names)
{
    QVector<int> out;
    for (const QString &n : names)
        out << ds.fieldIndex(n);
    return out;
}

// Gives the catalogue table for a kind letter in either case, so 'f' and 'F' both lead to "itens".
// Other letters give a null pointer, which callers must not use as a table name.
const char *catalogueOf(QChar kind)
{
    switch (kind.toUpper().unicode()) {
    case 'F': return "itens";
    case 'E': return "epi";
    case 'I': return "insumos";
    default: return nullptr;
    }
}

// Null and non-numeric values become 0, which lets sums run over empty fields.
double num(const QVariant &v) { return v.toDouble(); }
} // namespace

// Brings a code to the form used for comparing: case, accents and trailing spaces do not count,
// while leading spaces do. "AÇÃO " becomes "acao". Values that are not text use their plain text
// form, so the integer 12 and the text "12" share a key. Null gives a null string.
QString fold(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    if (v.typeId() != QMetaType::QString)
        return v.toString();
    const QString s = v.toString();
    // Codes and numbers are nearly always plain ASCII: no accents to strip, and
    // folding is lowering (the same result, without the normalisation's cost).
    bool ascii = true;
    for (QChar c : s)
        if (c.unicode() >= 0x80) {
            // One character outside ASCII is enough to need the slower path for the whole string.
            ascii = false;
            break;
        }
    if (ascii) {
        // Just trailing spaces are cut, so "A 1  " becomes "a 1" and inner spaces still tell codes
        // apart.
        qsizetype n = s.size();
        while (n > 0 && s[n - 1] == QLatin1Char(' '))
            --n;
        return s.left(n).toLower();
    }
    // Decomposing splits an accented letter into its base letter and a combining mark. The loop
    // below then drops the marks and keeps the letters.
    const QString d = s.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    while (out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    return out.toCaseFolded();
}

// A missing or invalid date on either side counts as 0 days instead of reaching DiasEntre.
int daysBetween(const QDate &a, const QDate &b)
{
    return a.isValid() && b.isValid() ? DiasEntre(a, b) : 0;
}

// Copies columns of a source table into the rows whose keys match. sourceKeys pairs with rowKeys
// and cols with targets, position by position. A missing key field stops the whole look-up before
// any statement runs, while a missing target field is just passed over.
void lookup(Dataset &ds, int first, int last, const QString &table, const QStringList &sourceKeys,
            const QStringList &rowKeys, const QStringList &cols, const QStringList &targets)
{
    const QVector<int> kf = indexes(ds, rowKeys);
    const QVector<int> tf = indexes(ds, targets);
    if (kf.contains(-1))
        return;
    QVector<QString> rowKey;
    const auto keys = distinctKeys(ds, first, last, kf, &rowKey);
    Keyed k;
    fetchKeyed(ds.database(), table, sourceKeys, cols, keys, &k); // a failing look-up finds nothing
    // No source row: texts stay empty, numbers show 0.
    QVector<int> numeric;
    for (int f : tf)
        if (f >= 0) {
            const FieldType t = ds.fields()[f].type;
            if (t == FieldType::Integer || t == FieldType::Float || t == FieldType::Money)
                numeric << f;
        }
    for (int r = first; r <= last; ++r) {
        // A null string and an empty one are equal as hash keys. The isNull test below keeps a row
        // without a key from picking up a source row whose code folds to empty text.
        const auto it = k.byKey.constFind(rowKey[r - first]);
        if (rowKey[r - first].isNull() || it == k.byKey.cend()) {
            for (int f : numeric)
                ds.setCalc(r, f, 0);
            continue;
        }
        for (int i = 0; i < tf.size(); ++i)
            if (tf[i] >= 0)
                ds.setCalc(r, tf[i], it.value().value(i));
    }
}

// The names are captured by copy because the returned function runs after the arguments of this
// call are gone.
Dataset::Calculator lookupField(const QString &table, const QStringList &sourceKeys, const QStringList &rowKeys,
                                const QStringList &cols, const QStringList &targets)
{
    return [=](Dataset &ds, int first, int last) { lookup(ds, first, last, table, sourceKeys, rowKeys, cols, targets); };
}

// Handles a column whose catalogue depends on the row's kind letter, with one pass and at most one
// statement for each letter in onlyKinds. The letters must be ones catalogueOf knows. Unlike
// lookup, a row without a match is not written at all, so numeric targets get no 0 here.
Dataset::Calculator namesByKind(const QString &kindColumn, const QString &codeColumn, const QStringList &cols,
                                const QStringList &targets, const QString &onlyKinds)
{
    return [=](Dataset &ds, int first, int last) {
        const int kindF = ds.fieldIndex(kindColumn);
        const int codeF = ds.fieldIndex(codeColumn);
        const QVector<int> tf = indexes(ds, targets);
        if (kindF < 0 || codeF < 0)
            return;
        for (QChar kind : onlyKinds) {
            const char *table = catalogueOf(kind);
            QVector<QString> rowKey;
            // The same test picks the codes to fetch and the rows to fill. Since it trims and
            // ignores case, " f" is taken as kind F.
            auto want = [&](int r) { return ds.valueAt(r, kindF).toString().trimmed().compare(QString(kind), Qt::CaseInsensitive) == 0; };
            const auto keys = distinctKeys(ds, first, last, {codeF}, &rowKey, want);
            if (keys.isEmpty())
                continue;
            Keyed k;
            if (!fetchKeyed(ds.database(), QString::fromLatin1(table), {QStringLiteral("Codigo")}, cols, keys, &k))
                continue;
            for (int r = first; r <= last; ++r) {
                if (!want(r))
                    continue;
                const auto it = k.byKey.constFind(rowKey[r - first]);
                if (it == k.byKey.cend())
                    continue;
                for (int i = 0; i < tf.size(); ++i)
                    if (tf[i] >= 0)
                        ds.setCalc(r, tf[i], it.value().value(i));
            }
        }
    };
}

namespace {
// Last purchase of each item on the page: one statement (with the supplier's name).
struct Purchase {
    // lastPurchases fills these by position from the second select column on, so the order here
    // and in both of its select lists must change together.
    QVariant data, nota, fornecedor, valor, nomeFornecedor, nfRemessa, documento;
};

// The newest line of each code: the latest date, and on a tie the highest Contador,
// so every reader (a page, one code, the whole kind) takes the same line. EPI lines
// without a date count (they sort last); tool and misc lines need one.
QString newestLineSql(char kind, const QString &codeFilter)
{
    // comprainsumos has its own code column and gets no Tipo condition. Both branches give the
    // same column names, with NULL for the two that the other select does not read, so one outer
    // statement serves either. codeFilter is a ready list of placeholders, or empty for no
    // restriction.
    if (kind == 'I')
        return QStringLiteral("SELECT p.Codigo AS item, p.Data, p.NotaFiscal, p.Fornecedor, p.ValUnitario, p.NFRemessa, "
                              "p.DocumentoCompra, ROW_NUMBER() OVER (PARTITION BY p.Codigo ORDER BY p.Data DESC, "
                              "p.Contador DESC) AS rn FROM comprainsumos p WHERE p.Data IS NOT NULL%1")
            .arg(codeFilter.isEmpty() ? QString() : QStringLiteral(" AND p.Codigo IN (%1)").arg(codeFilter));
    return QStringLiteral("SELECT p.Item AS item, p.Data, p.NotaFiscal, p.Fornecedor, p.ValUnitario, NULL AS NFRemessa, "
                          "NULL AS DocumentoCompra, ROW_NUMBER() OVER (PARTITION BY p.Item ORDER BY p.Data DESC, "
                          "p.Contador DESC) AS rn FROM aquisicoes p WHERE p.Tipo = :tipo%1%2")
        .arg(kind == 'F' ? QStringLiteral(" AND p.Data IS NOT NULL") : QString(),
             codeFilter.isEmpty() ? QString() : QStringLiteral(" AND p.Item IN (%1)").arg(codeFilter));
}

// The purchase lines that can be the newest of the catalogue row c: FROM and WHERE of
// a correlated look-up, the same rule as newestLineSql.
QString newestLineOfCode(char kind)
{
    if (kind == 'I')
        return QStringLiteral("comprainsumos p WHERE p.Codigo = c.Codigo AND p.Data IS NOT NULL");
    return QStringLiteral("aquisicoes p WHERE p.Item = c.Codigo AND p.Tipo = :tipo%1")
        .arg(kind == 'F' ? QStringLiteral(" AND p.Data IS NOT NULL") : QString());
}

// codes null: every code of the kind. A failed statement gives no rows and *error.
QHash<QString, Purchase> lastPurchases(QSqlDatabase db, char kind, const QList<QVector<QVariant>> *codes,
                                       QSqlError *error = nullptr)
{
    QHash<QString, Purchase> out;
    if (error)
        *error = QSqlError();
    // An empty list means nothing was asked for, while a null pointer means every code. Without
    // this return an empty list would produce an empty IN.
    if (codes && codes->isEmpty())
        return out;
    QStringList ph;
    QVariantMap binds;
    if (codes)
        for (int i = 0; i < codes->size(); ++i) {
            ph << QStringLiteral(":c%1").arg(i);
            binds.insert(QStringLiteral("c%1").arg(i), codes->at(i).first());
        }
    if (kind != 'I')
        binds.insert(QStringLiteral("tipo"), QString(QLatin1Char(kind)));
    QString sql;
    if (codes) {
        // The subquery numbers the lines of each code from the newest, and rn = 1 keeps one per
        // code. The LEFT JOIN keeps a purchase whose supplier is not in fornecedores, with a null
        // name.
        sql = QStringLiteral("SELECT x.item, x.Data, x.NotaFiscal, x.Fornecedor, x.ValUnitario, f.Nome, x.NFRemessa, "
                             "x.DocumentoCompra FROM (%1) x LEFT JOIN fornecedores f ON f.Codigo = x.Fornecedor "
                             "WHERE x.rn = 1")
                  .arg(newestLineSql(kind, ph.join(QStringLiteral(", "))));
    } else {
        // Every code bought: each one's newest line read backwards from the index by
        // code and date, instead of numbering every line of the kind.
        const bool misc = kind == 'I';
        const QString code = misc ? QStringLiteral("Codigo") : QStringLiteral("Item");
        // The distinct codes are renamed Codigo because newestLineOfCode refers to c.Codigo. The
        // innermost p is separate from the joined p: it finds the Contador of the newest line, and
        // the join then fetches that line's columns.
        sql = QStringLiteral("SELECT p.%1, p.Data, p.NotaFiscal, p.Fornecedor, p.ValUnitario, f.Nome, %2 FROM "
                             "(SELECT DISTINCT d.%1 AS Codigo FROM %3 d WHERE %4) c JOIN %3 p ON p.Contador = "
                             "(SELECT p.Contador FROM %5 ORDER BY p.Data DESC, p.Contador DESC LIMIT 1) "
                             "LEFT JOIN fornecedores f ON f.Codigo = p.Fornecedor")
                  .arg(code, misc ? QStringLiteral("p.NFRemessa, p.DocumentoCompra") : QStringLiteral("NULL, NULL"),
                       misc ? QStringLiteral("comprainsumos") : QStringLiteral("aquisicoes"),
                       misc ? QStringLiteral("d.Data IS NOT NULL")
                            : kind == 'F' ? QStringLiteral("d.Tipo = :tipo2 AND d.Data IS NOT NULL")
                                          : QStringLiteral("d.Tipo = :tipo2"),
                       newestLineOfCode(kind));
        // The kind letter appears twice in this statement, once for the distinct codes and once
        // inside newestLineOfCode, and each place has its own placeholder.
        if (!misc)
            binds.insert(QStringLiteral("tipo2"), QString(QLatin1Char(kind)));
    }
    db::Query qq(db);
    qq.setForwardOnly(true);
    if (!qq.run(sql, binds)) {
        if (error)
            *error = qq.lastError();
        return out;
    }
    while (qq.next()) {
        Purchase p{qq.value(1), qq.value(2), qq.value(3), qq.value(4), qq.value(5), qq.value(6), qq.value(7)};
        // The item code is stored folded, so callers must look it up with a folded key.
        out.insert(fold(qq.value(0)), p);
    }
    return out;
}

QHash<QString, Purchase> lastPurchases(QSqlDatabase db, char kind, const QList<QVector<QVariant>> &codes)
{
    return lastPurchases(db, kind, &codes);
}
} // namespace

Dataset::Calculator catalogueFigures(char kind)
{
    return [kind](Dataset &ds, int first, int last) {
        auto f = [&](const char *n) { return ds.fieldIndex(QString::fromLatin1(n)); };
        const int codigo = f("Codigo"), qtd = f("Quantidade"), env = f("QuantEnviada"), tra = f("QuantTransfere"),
                  aqu = f(kind == 'I' ? "QuantComprada" : "QuantAquisicao"), dev = f("QuantDevolve"),
                  irr = f("QuantIrrecuperavel"), emp = f("QuantEmprestado"), man = f("QuantManutencao"),
                  minimo = f(kind == 'I' ? "Minimo" : "EstoqueMinimo"), unitBase = f("UnitBase");
        const int saldo = f("Saldo"), repor = f("Repor"), nfU = f("NF_U"), codForn = f("Codigo_fornecedor"),
                  nomeForn = f("NomeFornecedor"), ultData = f("UltimaData"), ultValF = f("UltimoValorF"),
                  nfR = f("NF_R"), doc = f("Documento"), totEmp = f("TotalEmpresa"), ultVal = f("UltimoValor"),
                  total = f("Total"), totGeral = f("TotalGeral");
        QVector<QString> rowKey;
        const auto codes = distinctKeys(ds, first, last, {codigo}, &rowKey);
        const auto purchases = lastPurchases(ds.database(), kind, codes);
        const QDate floor(1900, 1, 1);
        for (int r = first; r <= last; ++r) {
            auto v = [&](int fi) { return num(ds.valueAt(r, fi)); };
            // Empty counters count as 0, as the field reads of the original did.
            ds.setCalc(r, saldo, v(qtd) + v(env) + v(tra) - v(aqu) - v(dev) + v(irr) + v(emp));
            // With a minimum of 10 and a quantity of 4 this gives 6. When stock covers the
            // minimum, the field is not written.
            if (v(minimo) > v(qtd))
                ds.setCalc(r, repor, v(minimo) - v(qtd));
            const auto it = purchases.constFind(rowKey[r - first]);
            if (!rowKey[r - first].isNull() && it != purchases.cend()) {
                ds.setCalc(r, nfU, it->nota);
                ds.setCalc(r, codForn, it->fornecedor);
                ds.setCalc(r, nomeForn, it->nomeFornecedor);
                // A date of 1 January 1900 or earlier is treated as no date, though the other
                // purchase fields are still filled.
                if (!it->data.isNull() && it->data.toDate() > floor)
                    ds.setCalc(r, ultData, it->data);
                ds.setCalc(r, ultValF, it->valor);
                if (kind == 'I') {
                    ds.setCalc(r, nfR, it->nfRemessa);
                    ds.setCalc(r, doc, it->documento);
                }
            }
            ds.setCalc(r, totEmp, v(qtd) + v(env) + v(man));
            // Reads back the UltimoValorF written a few lines above, so the purchase block has to
            // stay before this step.
            const QVariant uv = v(unitBase) > 0 ? ds.valueAt(r, unitBase) : ds.valueAt(r, ultValF);
            ds.setCalc(r, ultVal, uv);
            // Total values just the quantity in stock, TotalGeral also what is in maintenance or
            // sent. At a price of 12.5 with 4 in stock, 1 in maintenance and 2 sent, they are 50
            // and 87.5.
            ds.setCalc(r, total, uv.toDouble() * v(qtd));
            ds.setCalc(r, totGeral, (v(qtd) + v(man) + v(env)) * uv.toDouble());
        }
    };
}

// Fills the holder's name, the item's name and the used and remaining life of each item held. The
// look-ups must run before the loop, which reads the consumivel value they wrote.
Dataset::Calculator custody(char kind)
{
    return [kind](Dataset &ds, int first, int last) {
        const bool misc = kind == 'I';
        const QString holder = misc ? QStringLiteral("nomeempregado") : QStringLiteral("nome");
        lookup(ds, first, last, QStringLiteral("empregados"), {QStringLiteral("Matricula")}, {QStringLiteral("Matricula")},
               {QStringLiteral("Nome")}, {holder});
        const QString itemName = kind == 'F' ? QStringLiteral("nomeferramenta") : kind == 'E' ? QStringLiteral("nomeepi") : QStringLiteral("nome");
        lookup(ds, first, last, QString::fromLatin1(catalogueOf(QLatin1Char(kind))), {QStringLiteral("Codigo")},
               {QStringLiteral("Codigo")}, {QStringLiteral("Nome"), QStringLiteral("VidaUtil"), QStringLiteral("Consumivel")},
               {itemName, QStringLiteral("vidapadrao"), QStringLiteral("consumivel")});
        const int data = ds.fieldIndex(QStringLiteral("Data"));
        const int life = ds.fieldIndex(QStringLiteral("VidaUtil"));
        const int uso = ds.fieldIndex(QStringLiteral("VidaUso"));
        const int resta = ds.fieldIndex(QStringLiteral("VidaResta"));
        const int cons = ds.fieldIndex(QStringLiteral("consumivel"));
        // Read once, so that all rows of the page are measured against the same day.
        const QDate today = tav::today();
        for (int r = first; r <= last; ++r) {
            const int used = daysBetween(today, ds.valueAt(r, data).toDate());
            ds.setCalc(r, uso, used);
            // Written first so that a row with no life, or a life of 0, shows 0. Otherwise a life
            // of 30 with 12 days used leaves 18, and with 40 used it leaves -10, which marks it as
            // overdue.
            ds.setCalc(r, resta, 0);
            const QVariant l = ds.valueAt(r, life);
            if (!l.isNull() && l.toInt() > 0)
                ds.setCalc(r, resta, l.toInt() - used);
            // Reduces the looked-up mark to exactly S or N: "s " becomes S, while null, empty or
            // other text becomes N.
            ds.setCalc(r, cons, ds.valueAt(r, cons).toString().trimmed().toUpper() == QLatin1String("S") ? QStringLiteral("S")
                                                                                                       : QStringLiteral("N"));
        }
    };
}

// Prices and names the lines of a kit. A line of kind E may name a whole group instead of one
// item, so the page is split in two: items come from the catalogue and the last purchases, groups
// from grupoepi with their own value.
Dataset::Calculator kitLine(char kind)
{
    return [kind](Dataset &ds, int first, int last) {
        const QString codeCol = kind == 'F' ? QStringLiteral("Ferramenta") : kind == 'E' ? QStringLiteral("EPI") : QStringLiteral("Insumo");
        const QString nameField = kind == 'F' ? QStringLiteral("nomeferramenta") : kind == 'E' ? QStringLiteral("NomeEPI") : QStringLiteral("nomeinsumo");
        const int codeF = ds.fieldIndex(codeCol), qtdF = ds.fieldIndex(QStringLiteral("Quantidade"));
        const int valor = ds.fieldIndex(QStringLiteral("Valor")), total = ds.fieldIndex(QStringLiteral("TotalKit"));
        const int nameF = ds.fieldIndex(nameField), tipoF = ds.fieldIndex(QStringLiteral("tipo"));
        // An empty kind is an EPI code, as a NULL one is; "G" (or any other mark) a group.
        auto isGroup = [&](int r) { return kind == 'E' && tipoF >= 0 && !ds.valueAt(r, tipoF).toString().trimmed().isEmpty(); };
        QVector<QString> rowKey;
        const auto codes = distinctKeys(ds, first, last, {codeF}, &rowKey, [&](int r) { return !isGroup(r); });
        const auto purchases = lastPurchases(ds.database(), kind, codes);
        Keyed items;
        fetchKeyed(ds.database(), QString::fromLatin1(catalogueOf(QLatin1Char(kind))), {QStringLiteral("Codigo")},
                   {QStringLiteral("Nome"), QStringLiteral("UnitBase")}, codes, &items);
        // Groups keep a separate key list because their codes come from another table, and the
        // same code may exist as an item and as a group.
        QVector<QString> groupKey;
        const auto groups = distinctKeys(ds, first, last, {codeF}, &groupKey, isGroup);
        Keyed grp;
        fetchKeyed(ds.database(), QStringLiteral("grupoepi"), {QStringLiteral("codigo")},
                   {QStringLiteral("grupo"), QStringLiteral("valor")}, groups, &grp);
        for (int r = first; r <= last; ++r) {
            QVariant value, name;
            bool found = false;
            if (isGroup(r)) {
                const auto it = grp.byKey.constFind(groupKey[r - first]);
                if (!groupKey[r - first].isNull() && it != grp.byKey.cend()) {
                    found = true;
                    name = it.value().value(0);
                    value = it.value().value(1);
                }
            } else {
                const auto it = items.byKey.constFind(rowKey[r - first]);
                if (!rowKey[r - first].isNull() && it != items.byKey.cend()) {
                    found = true;
                    name = it.value().value(0);
                    const double base = it.value().value(1).toDouble();
                    const auto p = purchases.constFind(rowKey[r - first]);
                    // With UnitBase 0, a last price of 8 and a quantity of 3, the value is 8 and
                    // the kit total 24. If there is no purchase either, the value stays null and
                    // the total is 0.
                    value = base > 0 ? it.value().value(1) : (p != purchases.cend() ? p->valor : QVariant());
                }
            }
            // An unknown code leaves value, total and name unwritten.
            if (!found)
                continue;
            ds.setCalc(r, valor, value);
            ds.setCalc(r, total, value.toDouble() * ds.valueAt(r, qtdF).toDouble());
            ds.setCalc(r, nameF, name);
        }
    };
}

// Calls apply once for each row of the page, with the row's catalogue values or a null pointer
// when its kind or code matches nothing. The pointer leads into hashes local to this call, so
// apply must copy what it wants to keep.
Dataset::Calculator catalogueValuesByKind(const QString &kindColumn, const QString &codeColumn, CatalogueApply apply)
{
    return [=](Dataset &ds, int first, int last) {
        const int kindF = ds.fieldIndex(kindColumn), codeF = ds.fieldIndex(codeColumn);
        if (kindF < 0 || codeF < 0)
            return;
        QVector<const CatalogueValues *> found(last - first + 1, nullptr);
        QHash<QString, CatalogueValues> byKind[3];
        const char kinds[] = {'F', 'E', 'I'};
        for (int k = 0; k < 3; ++k) {
            const QChar kind = QLatin1Char(kinds[k]);
            auto want = [&](int r) { return ds.valueAt(r, kindF).toString().trimmed().compare(QString(kind), Qt::CaseInsensitive) == 0; };
            QVector<QString> rowKey;
            const auto codes = distinctKeys(ds, first, last, {codeF}, &rowKey, want);
            if (codes.isEmpty())
                continue;
            Keyed items;
            fetchKeyed(ds.database(), QString::fromLatin1(catalogueOf(kind)), {QStringLiteral("Codigo")},
                       {QStringLiteral("Nome"), QStringLiteral("Quantidade"), QStringLiteral("NCM"), QStringLiteral("UnitBase")},
                       codes, &items);
            const auto purchases = lastPurchases(ds.database(), kinds[k], codes);
            // All values of this kind are inserted before the loop below takes pointers into the
            // hash, because a later insertion could move the entries.
            for (auto it = items.byKey.cbegin(); it != items.byKey.cend(); ++it) {
                CatalogueValues v{it.value().value(0), it.value().value(1), it.value().value(2), QVariant()};
                const auto p = purchases.constFind(it.key());
                v.ultimoValor = it.value().value(3).toDouble() > 0 ? it.value().value(3) : (p != purchases.cend() ? p->valor : QVariant());
                byKind[k].insert(it.key(), v);
            }
            for (int r = first; r <= last; ++r)
                if (want(r) && !rowKey[r - first].isNull()) {
                    const auto it = byKind[k].constFind(rowKey[r - first]);
                    if (it != byKind[k].cend())
                        found[r - first] = &it.value();
                }
        }
        // Runs after all three kinds are done, so apply sees the rows in page order whatever their
        // kind.
        for (int r = first; r <= last; ++r)
            apply(ds, r, found[r - first]);
    };
}

// Turns each row into a request line, hands the whole page to supply::figures in one call and
// writes back what was supplied and the delay. The results are read by position, so there must be
// one figure per line in the same order.
Dataset::Calculator requisitionLine()
{
    return [](Dataset &ds, int first, int last) {
        const int tipo = ds.fieldIndex(QStringLiteral("Tipo")), pedido = ds.fieldIndex(QStringLiteral("Pedido")),
                  codigo = ds.fieldIndex(QStringLiteral("Codigo")), qtd = ds.fieldIndex(QStringLiteral("Qtdade")),
                  entrega = ds.fieldIndex(QStringLiteral("DtEntrega")), forn = ds.fieldIndex(QStringLiteral("Fornecedor")),
                  qf = ds.fieldIndex(QStringLiteral("QtdFornece")), df = ds.fieldIndex(QStringLiteral("DataFornece")),
                  atraso = ds.fieldIndex(QStringLiteral("Atraso"));
        // The data module's lines count purchases from any supplier.
        QVector<supply::RequestLine> lines;
        for (int r = first; r <= last; ++r) {
            supply::RequestLine l;
            l.tipo = ds.valueAt(r, tipo).toString();
            l.pedido = ds.valueAt(r, pedido).toString();
            l.codigo = ds.valueAt(r, codigo).toString();
            // The supplier field is optional in the dataset. Without it the line keeps its default
            // supplier.
            if (forn >= 0)
                l.fornecedor = ds.valueAt(r, forn).toString();
            l.qtdade = ds.valueAt(r, qtd).toDouble();
            l.dtEntrega = ds.valueAt(r, entrega).toDate();
            lines << l;
        }
        QVector<supply::Figures> figs;
        supply::figures(ds.database(), lines, supply::Scope::Any, &figs);
        for (int r = first; r <= last; ++r) {
            const supply::Figures &f = figs[r - first];
            ds.setCalc(r, qf, f.qtdFornece);
            // Without a valid supply date the field is not written, while quantity and delay
            // always are.
            if (f.dataFornece.isValid())
                ds.setCalc(r, df, f.dataFornece);
            ds.setCalc(r, atraso, f.atraso);
        }
    };
}

// The price rule for two values already at hand: 15 and 12 give 15, 0 and 12 give 12, and two
// nulls give 0.
double ultimoValor(const QVariant &unitBase, const QVariant &lastPrice)
{
    return unitBase.toDouble() > 0 ? unitBase.toDouble() : lastPrice.toDouble();
}

namespace {
// Passes on four of the purchase fields and keeps the keys folded as they are.
QHash<QString, LastPurchase> asLastPurchases(const QHash<QString, Purchase> &found)
{
    QHash<QString, LastPurchase> out;
    out.reserve(found.size());
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        out.insert(it.key(), {it->data, it->fornecedor, it->nomeFornecedor, it->valor});
    return out;
}
} // namespace

// The result is keyed by folded code, and a code never bought is simply absent. A failed statement
// also gives an empty result, as no error is passed on here.
QHash<QString, LastPurchase> lastPurchaseOf(QSqlDatabase db, char kind, const QStringList &codes)
{
    QList<QVector<QVariant>> keys;
    keys.reserve(codes.size());
    for (const QString &c : codes)
        keys.append({QVariant(c)});
    return asLastPurchases(lastPurchases(db, kind, keys));
}

QHash<QString, LastPurchase> lastPurchaseOf(QSqlDatabase db, char kind, QSqlError *error)
{
    // An unknown letter gives an empty result with a cleared error, without running a statement.
    if (!itemkind::fromLetter(QString(QLatin1Char(kind)))) {
        if (error)
            *error = QSqlError();
        return {};
    }
    return asLastPurchases(lastPurchases(db, kind, nullptr, error));
}

const SupplySource &supplySource(char kind)
{
    static const SupplySource purchases{QStringLiteral("aquisicoes"), QStringLiteral("Item"), QStringLiteral("Qtdade"), true};
    static const SupplySource misc{QStringLiteral("comprainsumos"), QStringLiteral("Codigo"), QStringLiteral("Quantidade"), false};
    return kind == 'I' ? misc : purchases;
}

// Gets the price of one code with at most two statements, since purchases are read just when
// UnitBase does not decide. An unknown letter, an unknown code and a failure all return 0. The
// first two leave *error untouched, so a caller that checks it should pass in a fresh one.
double ultimoValor(QSqlDatabase db, char kind, const QString &codigo, QSqlError *error)
{
    const ItemKind *k = itemkind::fromLetter(QString(QLatin1Char(kind)));
    if (!k)
        return 0;
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT UnitBase FROM %1 WHERE Codigo = :c").arg(k->catalogue),
               {{QStringLiteral("c"), codigo}})) {
        if (error)
            *error = q.lastError();
        return 0;
    }
    if (!q.next())
        return 0;
    if (q.value(0).toDouble() > 0)
        return q.value(0).toDouble();
    const QList<QVector<QVariant>> one{QVector<QVariant>{codigo}};
    const auto purchases = lastPurchases(db, kind, &one, error);
    // The hash is keyed by folded codes, so the code asked for has to be folded as well.
    const auto it = purchases.constFind(fold(QVariant(codigo)));
    return ultimoValor(q.value(0), it == purchases.cend() ? QVariant() : it->valor);
}

// Gives the price of every catalogue code of the kind, keyed by folded code. Codes with neither a
// UnitBase nor a purchase are present with 0. A failed statement gives an empty result and sets
// *error.
QHash<QString, double> ultimoValor(QSqlDatabase db, char kind, QSqlError *error)
{
    QHash<QString, double> out;
    if (error)
        *error = QSqlError();
    const ItemKind *k = itemkind::fromLetter(QString(QLatin1Char(kind)));
    if (!k)
        return out;
    // One statement for the kind: the newest line is looked up only for the codes whose
    // UnitBase does not decide, each read backwards from the index by code and date (the
    // primary key Contador breaks ties), instead of numbering every line of the kind.
    db::Query q(db);
    q.setForwardOnly(true);
    QVariantMap binds;
    if (kind != 'I')
        binds.insert(QStringLiteral("tipo"), QString(QLatin1Char(kind)));
    // A null UnitBase does not satisfy the comparison and falls to ELSE, so it is treated like 0
    // and the newest purchase is read. Where UnitBase decides, the third column is null and
    // ultimoValor does not use it.
    if (!q.run(QStringLiteral("SELECT c.Codigo, c.UnitBase, CASE WHEN c.UnitBase > 0 THEN NULL ELSE "
                              "(SELECT p.ValUnitario FROM %1 ORDER BY p.Data DESC, p.Contador DESC LIMIT 1) END "
                              "FROM %2 c")
                   .arg(newestLineOfCode(kind), k->catalogue),
               binds)) {
        if (error)
            *error = q.lastError();
        return out;
    }
    while (q.next())
        out.insert(fold(q.value(0)), ultimoValor(q.value(1), q.value(2)));
    return out;
}

} // namespace tav::dm::calc
