/*
 * Builds the shared datasets from a table of declarations, links details to their masters and
 * attaches posting rules, cross refreshes, location filters and calculated fields. The constructor
 * does all this wiring; open() then loads the schema, opens the datasets in declaration order and
 * adds money formats, headings and masks. After that, control runs through the callbacks: a post
 * or delete refreshes related datasets, and calculators fill fields for a range of rows. Callbacks
 * find datasets and fields by name, so a renamed one must be followed through the declarations and
 * the tables here.
 */
#include "data/module/DataModule3.h"

#include "data/locations/LocationFilter.h"
#include "data/Db.h"
#include "data/module/Calculated.h"
#include "platform/Clock.h"

#include <QDate>

namespace tav::dm {

#ifdef TAVELMOR_HAS_UNITSTATUS
DataModule3::UnitStatusHook makeUnitStatusHook(); // UnitStatusFields.cpp
#endif

namespace {
// The server's "Duplicate entry" refusal.
constexpr int kDuplicateKey = 1062;
// The entries come from the included list, and their order is also the order in which the datasets
// are created, opened and closed.
const DatasetDecl kDecls[] = {
#include "data/module/DatasetDeclarations.inc"
};

// One table with a comma-separated list of its money columns, split by list() when the datasets
// open.
struct MoneyDecl {
    const char *table;
    const char *columns;
};
const MoneyDecl kMoney[] = {
#include "data/module/MoneyColumns.inc"
};

// One caption for one column of a table. The texts hold accents and are read as UTF-8, unlike the
// table and column names, which are read as Latin-1.
struct Heading {
    const char *table, *column, *text;
};
const Heading kHeadings[] = {
    {"requisita", "AutoNumero", "Registro"}, {"requisita", "Numero", "Nº Solic"}, {"requisita", "Codigo", "Código"},
    {"requisita", "NomeItem", "Descrição"}, {"requisita", "Pedido", "Nº Pedido"}, {"requisita", "vlpagar", "Valor"},
    {"requisita", "DtEntrega", "Dt Prev Entrega"}, {"requisita", "DataFornece", "Dt Prevista"},
    {"composicao", "Codigo", "Item"}, {"composicao", "Item", "Descrição"}, {"composicao", "Patrimonio", "Patrimônio"},
    {"composicao", "MostraTermo", "Mostra Termo"}, {"composicao", "coditem", "Código"}, {"composicao", "patitem", "Patr Item"},
    {"composicaoferr", "Codigo", "Item"}, {"composicaoferr", "Item", "Descrição"}, {"composicaoferr", "Patrimonio", "Patrimônio"},
    {"composicaoferr", "MostraTermo", "Mostra Termo"}, {"composicaoferr", "coditem", "Código"}, {"composicaoferr", "patitem", "Patr Item"},
    {"aglibera", "nomeitem", "Nomedo Item"},
    {"isorelato", "Numero", "Identificação"}, {"isorelato", "Codigo", "Código"}, {"isorelato", "nomerelato", "Nome do Relatório"},
    {"isorelato", "Revisao", "Revisão"}, {"isorelato", "datarevisa", "Dt Revisão"},
    {"bloqueio", "Codigo", "Código"}, {"bloqueio", "Matricula", "Matrícula"},
    {"transfloc", "codigo", "Código"}, {"transfloc", "tipo", "Tipo"}, {"transfloc", "LOrigem", "Origem"}, {"transfloc", "LDestino", "Destino"},
};

// Splits a comma-separated declaration into trimmed names: "Codigo, Local" gives two entries.
// Empty parts are dropped, so an empty string gives an empty list.
QStringList list(const char *s)
{
    QStringList out;
    for (const QString &p : QString::fromLatin1(s).split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << p.trimmed();
    return out;
}

// Reads declarations of the form name:type and adds one field for each. In "Nome:text:40" the
// first colon ends the name and the rest, "text:40", is the type. The parameter hides the function
// list() here, which is why the split is written out.
void parseFields(Dataset *d, const char *list, FieldKind kind)
{
    for (const QString &item : QString::fromLatin1(list).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = item.section(QLatin1Char(':'), 0, 0).trimmed();
        const QString type = item.section(QLatin1Char(':'), 1).trimmed();
        // A missing or unknown type stays a text field of width 0.
        FieldType t = FieldType::Text;
        int width = 0;
        if (type.startsWith(QLatin1String("text"))) {
            // Skips "text" and one separator, so "text:40" gives 40; a bare "text" leaves nothing
            // to convert and gives 0.
            width = type.mid(5).toInt();
        } else if (type == QLatin1String("money")) {
            t = FieldType::Money;
        } else if (type == QLatin1String("date")) {
            t = FieldType::Date;
        } else if (type == QLatin1String("time")) {
            t = FieldType::Time;
        } else if (type == QLatin1String("float")) {
            t = FieldType::Float;
        } else if (type == QLatin1String("integer")) {
            t = FieldType::Integer;
        }
        d->addCalculated(name, t, width, kind);
    }
}

// The module constructed last, not owned through this pointer; the destructor clears it.
DataModule3 *g_current = nullptr;

// Spaces alone count as blank, but a number 0 does not, since its text is "0".
bool blank(const QVariant &v) { return v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty(); }
} // namespace

// The array is copied into the vector on the first call, and later calls return the same vector.
const QVector<DatasetDecl> &DataModule3::declarations()
{
    static const QVector<DatasetDecl> all(std::begin(kDecls), std::end(kDecls));
    return all;
}

DataModule3::DataModule3(QSqlDatabase db, QObject *parent) : QObject(parent), m_db(db)
{
    setObjectName(QStringLiteral("DataModule3"));
    // Set before declare(), so current() already answers while the datasets are being wired.
    g_current = this;
    declare();
#ifdef TAVELMOR_HAS_UNITSTATUS
    // Assigned after declare() has registered the status calculators. That works because they read
    // m_unitStatus when they run, not when they are registered.
    m_unitStatus = makeUnitStatusHook();
#endif
}

// Order matters: the datasets must exist before they are linked, and be in the name map before
// rules and calculators look them up.
void DataModule3::declare()
{
    for (const DatasetDecl &d : declarations()) {
        auto *set = new Dataset(m_db, QString::fromLatin1(d.name), QString::fromLatin1(d.table), this);
        set->setOrder(list(d.order));
        // Both lists share one syntax; the kind passed here is what tells calculated fields from
        // look-up fields.
        parseFields(set, d.calculated, FieldKind::Calculated);
        parseFields(set, d.lookups, FieldKind::Lookup);
        m_list << set;
        m_byName.insert(set->name(), set);
        // An empty name means the dataset gets no DataSource. The pointer is dereferenced, so a
        // declaration must give at least an empty string, never null; the same holds for the
        // master below.
        if (*d.dataSource)
            m_sources.insert(QString::fromLatin1(d.dataSource), new DataSource(QString::fromLatin1(d.dataSource), set, this));
    }
    // A second pass, because a detail may be declared before its master.
    for (const DatasetDecl &d : declarations())
        if (*d.master)
            ds(d.name)->setMaster(ds(d.master), list(d.detailColumns), list(d.masterColumns));
    attachRules();
    attachCalculated();
    // The locations hidden from the logged user are absent from the location table and
    // from the stock per location (the filter in force is read at every page).
    const std::pair<const char *, const char *> filtered[] = {
        {"TblLocalizacao", "Localizacao"}, {"TblEstoquee", "Local"}, {"TblEstoquef", "Local"}, {"TblEstoquei", "Local"}};
    // The column differs by table: the location table filters on its own name column, the three
    // stock tables on Local.
    for (const auto &[name, column] : filtered) {
        // The filter runs long after this loop has ended, so it captures its own copy of the
        // column name.
        const QString col = QString::fromLatin1(column);
        ds(name)->setRowFilter([col] {
            const SqlCondition c = LocationFilter::currentCondition(col);
            return Dataset::RowCondition{c.sql, c.binds};
        });
    }
}

DataModule3::~DataModule3()
{
    // A module created later has already taken the pointer, and destroying an older one must not
    // clear it.
    if (g_current == this)
        g_current = nullptr;
}

DataModule3 *DataModule3::current() { return g_current; }

// An unknown name gives a null pointer, so callers that take names from outside need to test the
// result.
Dataset *DataModule3::dataset(const QString &name) const { return m_byName.value(name); }
DataSource *DataModule3::dataSource(const QString &name) const { return m_sources.value(name); }

// Stops at the first dataset that does not open and gives its name in *failed; the datasets before
// it remain open. When the schema itself cannot be loaded, *failed is left untouched, since no
// dataset is to blame. Both pointers may be null.
bool DataModule3::open(QString *error, QString *failed)
{
    // Loaded once and passed to every dataset.
    SchemaCatalogue schema;
    QString err;
    if (!schema.load(m_db, {}, &err)) {
        if (error)
            *error = err;
        return false;
    }
    for (Dataset *d : std::as_const(m_list)) {
        if (!d->open(schema, &err)) {
            if (error)
                *error = err;
            if (failed)
                *failed = d->name();
            return false;
        }
        // Presentation the windows share.
        for (const MoneyDecl &m : kMoney)
            if (d->tableName().compare(QString::fromLatin1(m.table), Qt::CaseInsensitive) == 0)
                for (const QString &c : list(m.columns))
                    if (FieldDef *f = d->field(c)) {
                        // Changes the type as well as the display, so the column is treated as
                        // money whatever type it had after opening. A listed column the dataset
                        // lacks is skipped.
                        f->type = FieldType::Money;
                        f->displayFormat = QStringLiteral("money");
                    }
        // Money columns and headings match on the table name, not the dataset name, so several
        // datasets over one table get the same presentation.
        for (const Heading &h : kHeadings)
            if (d->tableName().compare(QString::fromLatin1(h.table), Qt::CaseInsensitive) == 0)
                if (FieldDef *f = d->field(QString::fromLatin1(h.column)))
                    f->heading = QString::fromUtf8(h.text);
        // The employee masks are set by field name, and a field that is absent is passed over.
        if (d->tableName().compare(QLatin1String("empregados"), Qt::CaseInsensitive) == 0) {
            for (const char *c : {"Hora_Entrada", "Hora_Saida"})
                if (FieldDef *f = d->field(QString::fromLatin1(c)))
                    f->editMask = QStringLiteral("!90:00;1;_");
            if (FieldDef *f = d->field(QStringLiteral("CPF")))
                f->editMask = QStringLiteral("###.###.###-##");
            if (FieldDef *f = d->field(QStringLiteral("Cep")))
                f->editMask = QStringLiteral("#####-###");
            if (FieldDef *f = d->field(QStringLiteral("Altura")))
                f->displayFormat = QStringLiteral("0.00");
        }
    }
    // Clears a message left from an earlier attempt, so an empty text goes with a true result.
    if (error)
        error->clear();
    return true;
}

void DataModule3::close()
{
    for (Dataset *d : std::as_const(m_list))
        d->close();
}

// Stores a pending edit or insertion before reading the rows again. When the post does not
// succeed, the refresh is not attempted and false is returned, so the row stays as the post left
// it.
bool DataModule3::atualizaTabela(Dataset &d)
{
    if (d.state() == State::Edit || d.state() == State::Insert)
        if (d.post() != PostResult::Posted)
            return false;
    return d.refresh();
}

// Installs callbacks only; nothing is read or written until a dataset posts, deletes or scrolls.
// The dataset names must match the declarations.
void DataModule3::attachRules()
{
    // Cross refreshes: the units whose computed status the table decides.
    const struct {
        // The dataset whose change triggers the refresh, followed by the unit lists to read again.
        const char *posted;
        std::initializer_list<const char *> also;
    } cross[] = {
        {"Tblmanutencao", {"TblIndiIDI", "TblIndiEPI", "TblIndiFER"}},
        {"TblIrrecuperavel", {"TblIndiIDI", "TblIndiEPI", "TblIndiFER"}},
        {"TblEnvioEPI", {"TblIndiEPI"}},
        {"TblEnvioFerramentas", {"TblIndiFER"}},
        {"TblSaidasInsumos", {"TblIndiIDI"}},
        {"TblDevolveInsumos", {"TblIndiIDI"}},
    };
    for (const auto &c : cross) {
        QList<Dataset *> targets;
        for (const char *t : c.also)
            targets << ds(t);
        // Captures the list by value, because the callback outlives this loop. The pointers stay
        // valid as long as the module, which is the parent of the datasets.
        auto again = [targets](Dataset &) {
            for (Dataset *t : targets)
                t->refresh();
            return true;
        };
        // A deletion can change a unit's status just as a posting can, so both events run the same
        // refresh.
        ds(c.posted)->afterPost.push_back(again);
        ds(c.posted)->afterDelete.push_back(again);
    }

    // Posting error: back to the row that holds the key, located with the server's own
    // comparison (so a key differing only in case, accents or trailing blanks lands on
    // the row the server refused it for).
    const struct {
        const char *name;
        // The key columns in the order their values are collected. "Codigo,Local" means a stock
        // row is identified by the item and the location together.
        const char *keys;
    } locate[] = {
        {"TblFornecedores", "Codigo"}, {"Tblitens", "Codigo"}, {"TblEmpregados", "Matricula"}, {"TblSetor", "Setor"},
        {"TblSupervisores", "Encarregados"}, {"TblEPI", "Codigo"}, {"TblInsumos", "Codigo"},
        {"TblLocalizacao", "Localizacao"}, {"TblTipoMaterial", "Tipo"}, {"TblSemCA", "CA"},
        {"TblPermiteLoc", "Usuario,Local"}, {"TblEstoquee", "Codigo,Local"}, {"TblEstoquef", "Codigo,Local"},
        {"TblEstoquei", "Codigo,Local"}, {"TblSuper", "Supervisores"}, {"TblGerencia", "Gerente"},
        {"tblgrupoepi", "codigo"},
    };
    for (const auto &l : locate) {
        const QStringList keys = list(l.keys);
        ds(l.name)->postError = [keys](Dataset &d, const QSqlError &e) {
            // Only a key that already exists has a row to return to; any other refusal
            // (a text too long, a missing value) keeps the row with what was typed.
            if (db::errorCode(e) != kDuplicateKey)
                return;
            // The typed key must be read before cancel(), which gives up the row being edited.
            QVariantList values;
            for (const QString &k : keys)
                values << d.value(k);
            // The error and its text are copied before cancel() and locate(), which may replace
            // them, and put back at the end.
            const QSqlError refused = d.lastError();
            const QString text = d.lastErrorText();
            d.cancel();
            d.locate(keys, values);
            d.setError(refused, text); // the database's message still reaches the user
        };
    }
    // For these three registers any refused post abandons the row, whatever the error, and no
    // other row is searched for.
    for (const char *n : {"TblRegFerr", "TblRegEPI", "TblRegistroInsumos"})
        ds(n)->postError = [](Dataset &d, const QSqlError &) { d.cancel(); };

    // Guards and defaults before a post.
    ds("TblRequisita")->beforePost = [](Dataset &d) {
        // A request line without a kind is stored as "E". The kind also selects the catalogue and
        // the purchase lines its calculated fields use, so it must be filled before the row is
        // written.
        if (blank(d.value(QStringLiteral("Tipo"))))
            d.setValue(QStringLiteral("Tipo"), QStringLiteral("E"));
        return PostGuard::Continue;
    };
    // A kit component needs both the item code and the asset number; one of them blank is enough
    // to stop the post.
    for (const char *n : {"TblComposicao", "TblComposicaoFerr"})
        ds(n)->beforePost = [](Dataset &d) {
            return blank(d.value(QStringLiteral("Codigo"))) || blank(d.value(QStringLiteral("Patrimonio"))) ? PostGuard::Cancel
                                                                                                           : PostGuard::Continue;
        };
    ds("TblCodGrupo")->beforePost = [](Dataset &d) {
        return blank(d.value(QStringLiteral("codigo"))) ? PostGuard::Cancel : PostGuard::Continue;
    };
    // The location is tested for blanks, the date only for null. Both must be present for a return
    // to be recorded.
    for (const char *n : {"TblRetornoEpi", "TblretornoFerramenta", "TblRetornoInsumos"})
        ds(n)->beforePost = [](Dataset &d) {
            return blank(d.value(QStringLiteral("Local"))) || d.value(QStringLiteral("Data")).isNull() ? PostGuard::Abort
                                                                                                     : PostGuard::Continue;
        };
    for (const char *n : {"TblAfericao", "TblTestes"})
        ds(n)->beforePost = [](Dataset &d) {
            return blank(d.value(QStringLiteral("Patrimonio"))) ? PostGuard::Abort : PostGuard::Continue;
        };
    // Users: an empty kind is an operator; any operation right grants the operations menu.
    ds("Tblusuarios")->beforePost = [](Dataset &d) {
        // The default and the derived right are set in the same post, so the stored row already
        // holds both.
        if (blank(d.value(QStringLiteral("Tipo"))))
            d.setValue(QStringLiteral("Tipo"), QStringLiteral("O"));
        // Only the value "S" grants. With VerTrocas at "S" and the others at "N", VerOperac
        // becomes "S". The rule works in one direction: when no right is granted, VerOperac keeps
        // its value.
        for (const char *r : {"VerRequisicao", "VerAquisicao", "VerTransfere", "VerDevolve", "VerTrocas", "VerPendencias",
                              "VerCracha", "VerManutencao", "VerEntregas", "VerBaixas"})
            if (d.value(QString::fromLatin1(r)).toString() == QLatin1String("S"))
                d.setValue(QStringLiteral("VerOperac"), QStringLiteral("S"));
        return PostGuard::Continue;
    };

    // Deleting a kit deletes its tool list with it, in one transaction.
    Dataset *descKit = ds("TblDescKit");
    // The lines are tied to the kit by its name, read from the row about to be deleted. A failed
    // statement fills *e and returns false.
    ds("TblKitFerramenta")->deleteCascade = [](Dataset &kit, QSqlError *e) {
        db::Query qq(kit.database());
        if (!qq.run(QStringLiteral("DELETE FROM descricaokit WHERE NomeKit = :k"),
                    {{QStringLiteral("k"), kit.value(QStringLiteral("Kit"))}})) {
            *e = qq.lastError();
            return false;
        }
        return true;
    };
    // The lines were deleted by direct SQL, which the tool list dataset does not notice, so it is
    // read again.
    ds("TblKitFerramenta")->afterDelete.push_back([descKit](Dataset &) {
        descKit->refresh();
        return true;
    });

    // The CA is completed as the user moves through the catalogue, one row at a time, and not for
    // the whole table.
    ds("TblEPI")->afterScroll.push_back([this](Dataset &) { atualizaValidadeCA(); });
}

// Fills the CA, its validity and the manufacturer of the current EPI from its purchases when the
// row has no CA. It takes the purchase whose validity ends soonest without having passed: with 10
// March as today and validities of 5 March, 20 March and 1 June, it takes 20 March.
void DataModule3::atualizaValidadeCA()
{
    Dataset *epi = ds("TblEPI");
    // Writing the row below may raise another scroll, and the flag makes that nested call return
    // at once. A row being edited or inserted is left alone, since posting it here would store the
    // user's unfinished input.
    if (m_inCaRefresh || epi->state() != State::Browse || epi->currentIndex() < 0)
        return;
    // A CA already on the row is kept, even when a purchase holds a later one.
    if (!blank(epi->value(QStringLiteral("CA"))))
        return;
    m_inCaRefresh = true;
    db::Query qq(m_db);
    if (qq.run(QStringLiteral("SELECT CA, Dataca, Fabricante FROM aquisicoes WHERE Item = :c AND Tipo = 'E' "
                              "AND CA IS NOT NULL AND CA <> '' AND Dataca IS NOT NULL AND Dataca >= :hoje "
                              "ORDER BY Dataca ASC LIMIT 1"),
               {{QStringLiteral("c"), epi->value(QStringLiteral("Codigo"))}, {QStringLiteral("hoje"), tav::today()}}) &&
        qq.next()) {
        // The row is written only when a purchase was found and the edit could start. A query
        // error is treated like finding nothing, as this completion is optional.
        if (epi->edit()) {
            epi->setValue(QStringLiteral("CA"), qq.value(0));
            epi->setValue(QStringLiteral("Validade"), qq.value(1));
            epi->setValue(QStringLiteral("Fabricante"), qq.value(2));
            if (epi->post() != PostResult::Posted)
                epi->cancel(); // never reported
        }
    }
    // Reached on each path after the flag was set; an early return added between the two would
    // turn the completion off for the life of the module.
    m_inCaRefresh = false;
}

// Registers the calculators by dataset name. A dataset may have several, each filling its own
// target fields. The comma lists are paired by position, so the source columns and the targets
// must have the same order and length.
void DataModule3::attachCalculated()
{
    using namespace calc;
    const QString C = QStringLiteral("Codigo");
    auto add = [this](const char *name, Dataset::Calculator c) { ds(name)->addCalculator(std::move(c)); };
    // The arguments are: dataset, source table, key columns there, matching columns of the row,
    // columns to read, fields to fill. For example, empregados.dt_admissao goes to dtadmissao
    // where empregados.matricula equals the row's Matricula.
    auto look = [&](const char *name, const char *table, const char *srcKeys, const char *rowKeys, const char *cols,
                    const char *targets) {
        add(name, lookupField(QString::fromLatin1(table), list(srcKeys), list(rowKeys), list(cols), list(targets)));
    };

    add("Tblitens", catalogueFigures('F'));
    add("TblEPI", catalogueFigures('E'));
    add("TblInsumos", catalogueFigures('I'));
    add("TblEnvioFerramentas", custody('F'));
    add("TblEnvioEPI", custody('E'));
    add("TblSaidasInsumos", custody('I'));
    add("TblDescKit", kitLine('F'));
    add("TblKitEPI", kitLine('E'));
    add("TblKitInsumo", kitLine('I'));
    add("TblRequisita", requisitionLine());

    // Look-ups by key.
    look("TblEmpregados", "turnos", "turno", "Turno", "descricao", "descreveturno");
    look("TblEmpregados", "cargos", "cargo", "Cargo", "cbo", "cbo");
    for (const char *n : {"Tblferramentas", "TblAEnviarEPI"})
        look(n, "empregados", "matricula", "Matricula", "nome,cargo,turma,dt_admissao", "nome,cargo,turma,dtadmissao");
    look("Tblferramentas", "itens", "codigo", "Codigo", "nome", "nome_ferramenta");
    look("TblAEnviarEPI", "epi", "codigo", "Codigo", "nome", "nomeepi");
    look("TblFerramentasDep", "empregados", "matricula", "Matricula", "nome,setor", "nomeempreg,canteiro");
    look("TblFerramentasDep", "itens", "codigo", "Ferramenta", "nome,quantidade", "nome,noestoque");
    for (const char *n : {"TblEPIDep", "TblInsumosDep"})
        look(n, "empregados", "matricula", "Matricula", "nome", "nomeempreg");
    look("TblEPIDep", "epi", "codigo", "EPI", "nome,quantidade", "nome,noestoque");
    look("TblInsumosDep", "insumos", "codigo", "Insumo", "nome,quantidade", "nome,noestoque");
    look("TblDevolucao", "itens", "codigo", "Ferramenta", "nome", "nome");
    for (const char *n : {"TblDevolucao", "TblHistDev"})
        look(n, "empregados", "matricula", "Matricula", "setor", "unidade");
    // A unit is identified by code and asset number together; the code alone would match other
    // units of the same item.
    look("TblDevolucao", "indifer", "Codigo,Patrimonio", "Ferramenta,Patrimonio", "Descricao", "Descricao");
    look("TblDevolveEPI", "indiepi", "Codigo,Patrimonio", "Codigo,Patrimonio", "Descricao", "Descricao");
    look("TblDevolveEPI", "epi", "codigo", "Codigo", "nome,unidade", "nomeepi,unidade");
    for (const char *n : {"TblDevolveInsumos", "TblCompraInsumos"})
        look(n, "insumos", "codigo", "Codigo", "nome", "nome");
    for (const char *n : {"TblDevolveInsumos", "TblBaixaInsumos", "TblVendas"})
        look(n, "empregados", "matricula", "Matricula", "nome", "nomeempregado");
    look("TblHistDev", "itens", "codigo", "Ferramenta", "nome", "nome");
    for (const char *n : {"TblRegDevResp", "TblregistroEPI", "TblProtocolo", "TblRegFerr", "TblRegEPI"})
        look(n, "empregados", "matricula", "Matricula", "nome", "nome");
    for (const char *n : {"TblRegRequisita", "TblTransferencia", "TblCompraInsumos", "TblCompraInsumo2", "TblItensTransfere",
                          "TblAquisicao"})
        look(n, "fornecedores", "codigo", "Fornecedor", "nome", "nomefornece");
    for (const char *n : {"TblRequisita", "TblBaixaInsumos", "tblNotasCompra"})
        look(n, "fornecedores", "codigo", "Fornecedor", "nome", "nomefornecedor");
    look("TblVendas", "fornecedores", "codigo", "CodFornece", "nome", "fornecedor");
    look("TblVendas", "insumos", "codigo", "Codigo", "nome", "nomeitem");
    look("TblVendas", "indiidi", "codigo,patrimonio", "Codigo,Patrimonio", "descricao", "descricao");
    look("TblCompraInsumo2", "insumos", "codigo", "Codigo", "nome,ncm", "nomeitem,ncm");
    look("TblCompraInsumos", "insumos", "codigo", "Codigo", "NCM", "NCM");
    look("TblBaixaInsumos", "insumos", "codigo", "Codigo", "nome", "nomeitem");
    look("tblNotasCompra", "contratos", "contrato", "Contrato", "descricao", "descricaocontrato");
    look("TblCodGrupo", "epi", "codigo", "codigo", "nome", "nome");
    look("TblCracha", "empregados", "matricula", "Matricula", "gruposangue,exprg,rg,cpf", "gruposangue,exprg,rg,cpf");
    look("TblCrachaSai", "empregados", "matricula", "Matricula",
         "gruposangue,carttrabalho,cpf,rg,serietrabalho,exprg,pis,dt_admissao",
         "gruposangue,carttrabalho,cpf,rg,serietrabalho,exprg,pis,dt_admissao");
    for (const char *n : {"TblFunciConexo", "TblEmprestimos"})
        look(n, "ecorrelatas", "codigo", "Empresa", "nome", "nomeempresa");
    // The employee is matched on registration and company together, so equal registrations in two
    // companies are told apart.
    look("TblEmprestimos", "funciconexo", "matricula,empresa", "Matricula,Empresa", "Nome", "NomeEmpregado");
    // Works from name to code: the maintenance row holds the firm's name, and the supplier's code
    // is looked up from it.
    look("Tblmanutencao", "fornecedores", "nome", "NomeFirma", "codigo", "codfornece");
    for (const char *n : {"Tblmanutencao", "TblIrrecuperavel"})
        look(n, "empregados", "matricula", "Matricula", "nome", "nomefun");
    look("TblAgLibera", "empregados", "Matricula", "matricula", "Nome", "nomeempregado");

    // Names by item kind.
    auto byKind = [&](const char *name, const char *kindCol, const char *codeCol, const char *cols, const char *targets,
                      const char *kinds = "FEI") {
        // The last argument limits the kinds that are looked up; without it all three catalogues
        // are used.
        add(name, namesByKind(QString::fromLatin1(kindCol), QString::fromLatin1(codeCol), list(cols), list(targets),
                              QString::fromLatin1(kinds)));
    };
    byKind("Tblmanutencao", "Tipo", "Codigo", "Nome,Unidade", "Nome,Unidade");
    byKind("TblHistManut", "Tipo", "Codigo", "Nome", "Nome");
    for (const char *n : {"TblVales", "TblValesC"})
        byKind(n, "Tipo", "Item", "Nome", "Nome");
    byKind("TblIrrecuperavel", "Tipo", "Codigo", "Nome", "NomeFerr");
    byKind("TblHistoricoEnvios", "Tipo", "Codigo", "Nome", "Nome");
    byKind("TblLiberados", "Tipo", "Codigo", "Nome", "Nome");
    byKind("TblConsumidos", "Tipo", "Codigo", "Nome", "Nome");
    byKind("TblAgLibera", "Tipo", "Codigo", "Nome,Unidade", "nomeitem,unidade");
    byKind("TblTransfLoc", "tipo", "codigo", "Nome,Unidade", "Nome,Unidade");
    byKind("TblIdVidaFU", "tipo", "codigo", "Nome", "nome");
    byKind("TblEmprestimos", "Tipo", "Codigo", "Nome", "NomeItem");
    // Rows of kind "I" are left out here, so their NomeItem and NCM are not filled by this
    // calculator.
    byKind("TblAquisicao", "Tipo", "Item", "Nome,NCM", "NomeItem,NCM", "EF");
    byKind("TblRequisita", "Tipo", "Codigo", "Nome", "NomeItem");

    // Transfer lines and the synthesis take name, stock and value from the catalogue
    // of their kind (read, not located: the shared catalogue rows stay where they are).
    add("TblItensTransfere", catalogueValuesByKind(QStringLiteral("Tipo"), C, [](Dataset &d, int r, const CatalogueValues *c) {
        const double qtd = d.valueAt(r, d.fieldIndex(QStringLiteral("Qtdade"))).toDouble();
        // A null pointer means the item was not found in its catalogue; the four fields are then
        // not set, but the total below still is.
        if (c) {
            d.setCalc(r, d.fieldIndex(QStringLiteral("NomeItem")), c->nome);
            // The stock shown is what would remain after the line: 10 in the catalogue and 3 on
            // the line give 7. It can be negative.
            d.setCalc(r, d.fieldIndex(QStringLiteral("Estoque")), c->quantidade.toDouble() - qtd);
            d.setCalc(r, d.fieldIndex(QStringLiteral("Valor")), c->ultimoValor);
            d.setCalc(r, d.fieldIndex(QStringLiteral("NCM")), c->ncm);
        }
        // Reads back the Valor set just above, so it must come after it: 2.50 times a quantity of
        // 3 gives 7.50.
        d.setCalc(r, d.fieldIndex(QStringLiteral("Total")), d.valueAt(r, d.fieldIndex(QStringLiteral("Valor"))).toDouble() * qtd);
    }));
    look("TblSintese", "empregados", "matricula", "Matricula", "nome", "nomeempregado");
    add("TblSintese", catalogueValuesByKind(QStringLiteral("Tipo"), C, [](Dataset &d, int r, const CatalogueValues *c) {
        if (c) {
            d.setCalc(r, d.fieldIndex(QStringLiteral("NomeItem")), c->nome);
            d.setCalc(r, d.fieldIndex(QStringLiteral("Valor")), c->ultimoValor);
        }
        // Read from the row after the catalogue value has been set, because the three amounts and
        // the total all multiply by it.
        const double valor = d.valueAt(r, d.fieldIndex(QStringLiteral("Valor"))).toDouble();
        const double poder = valor * d.valueAt(r, d.fieldIndex(QStringLiteral("EmPoder"))).toDouble();
        const double enviar = valor * d.valueAt(r, d.fieldIndex(QStringLiteral("AEnviar"))).toDouble();
        const double periodo = valor * d.valueAt(r, d.fieldIndex(QStringLiteral("NoPeriodo"))).toDouble();
        d.setCalc(r, d.fieldIndex(QStringLiteral("valorpoder")), poder);
        d.setCalc(r, d.fieldIndex(QStringLiteral("valoraenviar")), enviar);
        d.setCalc(r, d.fieldIndex(QStringLiteral("valorperiodo")), periodo);
        // With a value of 10, 2 held, 1 to send and 3 in the period, the amounts are 20, 10 and
        // 30, and the total is 60.
        d.setCalc(r, d.fieldIndex(QStringLiteral("Total")), enviar + poder + periodo);
    }));

    // Returns of tools: what is left to pay.
    add("TblDevolucao", [](Dataset &d, int first, int last) {
        // The field positions are found once for the page instead of once per row.
        const int pend = d.fieldIndex(QStringLiteral("QtdPendente")), qtd = d.fieldIndex(QStringLiteral("Quantidade")),
                  pagas = d.fieldIndex(QStringLiteral("QtdPagas"));
        for (int r = first; r <= last; ++r) {
            const double diff = d.valueAt(r, pend).toDouble() - d.valueAt(r, qtd).toDouble();
            // Pending 5 and returned 3 leaves 2 to pay; returning more than was pending gives 0,
            // not a negative quantity.
            d.setCalc(r, pagas, diff > 0 ? diff : 0.0);
        }
    });

    // Status of numbered units: from the unit-status domain class once it is wired.
    const struct {
        // Two datasets per kind show numbered units; the letter tells the hook which kind the rows
        // belong to.
        const char *name;
        char kind;
    } units[] = {{"TblIndiFER", 'F'}, {"TblIndiFERT", 'F'}, {"TblIndiEPI", 'E'},
                 {"TblIndiEPIT", 'E'}, {"TblIndiIDI", 'I'}, {"TblIndiIDIT", 'I'}};
    for (const auto &u : units) {
        const char kind = u.kind;
        // Captures the module rather than the hook, which is still empty at this point. While it
        // is empty, the calculator leaves the rows as they are. The kind is copied because the
        // loop variable is gone when the calculator runs.
        add(u.name, [this, kind](Dataset &d, int first, int last) {
            if (m_unitStatus)
                m_unitStatus(d, first, last, kind);
        });
#ifndef TAVELMOR_HAS_UNITSTATUS
        // Compiled only without the unit-status class; with it, this file registers no supplier
        // look-up for the unit lists.
        look(u.name, "fornecedores", "codigo", "CodFornece", "nome", "nomefornece");
#endif
    }
}

} // namespace tav::dm
