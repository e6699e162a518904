/*
 * Lists what was handed to employees, per item code or per delivery line, and lays the result out
 * for print and for the spreadsheet. A filter becomes one or two statements in comandos; porItem
 * and porEmpregado first read the kind's names and unit values, then run those statements through
 * the caller's build and complete the rows. Nothing is kept between calls, so the row list itself
 * carries the state from building to sorting to output. Its columns are reached by position in the
 * sorts and by name in the reports, so the names, the order in which values are pushed and the
 * sort indexes have to change together.
 */
#include "reports/stock/core/DeliveriesInPeriod.h"

#include "data/Db.h"
#include "data/module/Calculated.h"
#include "reports/stock/core/ReportParts.h"
#include "shell/reporting/ReportFilters.h"

#include <QTime>
#include <algorithm>

namespace tav::stockreports {

using reporting::Linhas;
using reporting::Todos;

namespace {

// Where a part's lines are read from.
struct Fonte {
    // Goes into the statement as text under the alias x, so it must be a plain table name.
    QString tabela;
    QString data;     // the date the period filters
    // Either empty or starting with " AND", since it is appended after "WHERE 1 = 1". It may hold
    // the placeholder :tipo, which condicoes then binds.
    QString condicao; // the source's own condition
    // True where x.Recibo can be selected. Otherwise comandos selects NULL in its place, which
    // keeps the column positions alike for both parts.
    bool recibo = false;
};

// The custody table belongs to the kind, so it needs no kind condition; the history table is
// shared, so its lines are narrowed by Tipo. Lines of the kind 'I' have no receipt number from
// either table, hence the negated flag in both results.
Fonte parteA(const ItemKind &kind, bool emPoder)
{
    const bool insumo = kind.letter == QLatin1Char('I');
    if (emPoder)
        return {kind.custodyTable, QStringLiteral("Data"),
                // Termed misc lines: neither no number nor 0, which mean "waiting".
                insumo ? QStringLiteral(" AND x.NumeroTermo IS NOT NULL AND x.NumeroTermo <> 0") : QString(), !insumo};
    return {QStringLiteral("historicoenvios"), QStringLiteral("Data"), QStringLiteral(" AND x.Tipo = :tipo"), !insumo};
}

// Where the pending table has a term number, the lines taken are those with none or with 0, the
// exact opposite of parteA's custody condition. If both parts read one table, a line with number 0
// counts here and a line with number 15 counts there, so neither is added twice.
Fonte parteB(const ItemKind &kind)
{
    const ItemKindDelivery &d = itemkind::delivery(kind);
    return {d.pendingTable, d.pendingDate,
            d.pendingHasTerm ? QStringLiteral(" AND (x.NumeroTermo IS NULL OR x.NumeroTermo = 0)") : QString(), false};
}

// Returns the text that follows "WHERE 1 = 1" and puts into binds a value for each placeholder it
// writes. Column names are written into the text, while what the user chose travels only as a
// bind. The conditions rely on the aliases x for the delivery line and e for the employee, which
// both statements in comandos must keep.
QString condicoes(const EntregasPeriodo::Filtro &f, const Fonte &s, QVariantMap *binds)
{
    QString w = s.condicao;
    // Only the history source carries this placeholder, so the bind is tied to the text of the
    // condition and not to the filter.
    if (s.condicao.contains(QLatin1String(":tipo")))
        binds->insert(QStringLiteral("tipo"), QString(f.kind->letter));
    // Adds one employee condition unless the text is the "all" word of the right gender. The
    // argument nome is both placeholder and bind key, so it must differ in each call: with coluna
    // "Turma" and nome "gerencia" the text gains " AND BINARY e.Turma = :gerencia".
    auto empregado = [&](const QString &texto, Todos palavra, const char *coluna, const char *nome) {
        if (reporting::ehTodos(texto, palavra))
            return;
        w += QStringLiteral(" AND BINARY e.%1 = :%2").arg(QLatin1String(coluna), QLatin1String(nome));
        binds->insert(QLatin1String(nome), texto);
    };
    empregado(f.gerencia, Todos::Feminino, "Turma", "gerencia");
    empregado(f.setor, Todos::Masculino, "Setor", "setor");
    empregado(f.supervisor, Todos::Masculino, "Supervisores", "supervisor");
    empregado(f.encarregado, Todos::Masculino, "Encarregado", "encarregado");
    empregado(f.empregado, Todos::Masculino, "Nome", "empregado");
    if (!reporting::ehTodos(f.motivo)) {
        w += QStringLiteral(" AND x.Motivo = :motivo");
        binds->insert(QStringLiteral("motivo"), f.motivo);
    }
    // Without this flag the two dates are ignored even when they are set.
    if (f.periodo) {
        if (!f.de.isValid() || !f.ate.isValid()) {
            // A blank date: the comparison with nothing holds for no line.
            w += QStringLiteral(" AND 1 = 0");
        } else {
            // The date column comes from the source, because a pending table may name it
            // differently from the history. Both ends are included.
            w += QStringLiteral(" AND x.%1 >= :de AND x.%1 <= :ate").arg(s.data);
            binds->insert(QStringLiteral("de"), f.de);
            binds->insert(QStringLiteral("ate"), f.ate);
        }
    }
    if (!reporting::ehTodos(f.codigo)) {
        w += QStringLiteral(" AND x.Codigo = :codigo");
        binds->insert(QStringLiteral("codigo"), f.codigo);
    }
    // The contract has its own flag instead of an "all" word, so an empty contract text with the
    // flag set is still a condition and keeps the lines whose Contrato is empty.
    if (f.contratoSel) {
        w += QStringLiteral(" AND x.Contrato = :contrato");
        binds->insert(QStringLiteral("contrato"), f.contrato);
    }
    return w;
}

// Names and unit values of one kind's items, both looked up by folded code. A code missing from
// the maps gives an empty name and the value 0, so its deliveries still appear in the lists.
struct Catalogo {
    QHash<QString, QString> nomes; // by fold(code)
    QHash<QString, double> valores;
};

// Both builders call this before running their delivery statements, so a failure here ends the
// build before those are read.
bool leCatalogo(reporting::ReportBuild &build, const ItemKind &kind, Catalogo *out)
{
    Linhas l;
    if (!build.le(QStringLiteral("SELECT Codigo, Nome FROM %1").arg(kind.catalogue), {}, &l))
        return false;
    for (const report::Values &v : l.linhas)
        out->nomes.insert(dm::calc::fold(v.value(0)), v.value(1).toString());
    // This read does not go through build.le, so its error has to be handed to the build
    // explicitly; otherwise the values would be missing and the build would carry on as if it had
    // succeeded.
    QSqlError erro;
    out->valores = dm::calc::ultimoValor(build.db(), kind.letter.toLatin1(), &erro);
    if (erro.isValid())
        return build.falha(erro);
    return true;
}

// Compares as text, by character code and with case, whatever the server's collation. Code "10"
// therefore comes before "9", and a null value equals an empty text.
int compara(const QVariant &a, const QVariant &b)
{
    return a.toString().compare(b.toString());
}

} // namespace

QStringList EntregasPeriodo::lista(QSqlDatabase db, Lista l, bool *ok)
{
    // Indexed by the value of Lista, so the statements must stay in the order of that enum:
    // Setores is 4 and picks the fifth one. The sectors have no ORDER BY and come in whatever
    // order the server gives.
    static const char *const sql[] = {
        "SELECT DISTINCT Turma FROM empregados ORDER BY Turma",
        "SELECT Supervisores FROM super ORDER BY Supervisores",
        "SELECT Encarregados FROM supervisores ORDER BY Encarregados",
        "SELECT Nome FROM empregados ORDER BY Nome",
        "SELECT Setor FROM setor",
        "SELECT Motivo FROM motivos ORDER BY Motivo",
    };
    QStringList out;
    db::Query q(db);
    const bool done = q.run(QString::fromLatin1(sql[int(l)]));
    while (done && q.next())
        out << q.value(0).toString();
    // An empty list can mean an empty table or a failed statement; ok tells the two apart for a
    // caller that passes it.
    if (ok)
        *ok = done;
    return out;
}

// A failed statement gives an empty list, the same as a table without contracts.
QVector<EntregasPeriodo::Contrato> EntregasPeriodo::contratos(QSqlDatabase db)
{
    QVector<Contrato> out;
    db::Query q(db);
    if (q.run(QStringLiteral("SELECT Contrato, Descricao FROM contratos ORDER BY Contrato")))
        while (q.next())
            out.push_back({q.value(0).toString(), q.value(1).toString()});
    return out;
}

// Takes the first row found; an unknown matricula and a failed statement both give an empty text.
QString EntregasPeriodo::nomeEmpregado(QSqlDatabase db, const QString &matricula)
{
    db::Query q(db);
    if (q.run(QStringLiteral("SELECT Nome FROM empregados WHERE Matricula = :m"), {{QStringLiteral("m"), matricula}})
        && q.next())
        return q.value(0).toString();
    return {};
}

// Needs f.kind set, as it is dereferenced at once. The order of the selected columns is a contract
// with the callers, which read them by position: porItem takes 0 and 1, porEmpregado 0 to 7. The
// inner join leaves out a line whose Matricula is not in empregados, even when no employee filter
// is chosen.
QVector<EntregasPeriodo::Comando> EntregasPeriodo::comandos(const Filtro &f, bool porEmpregado)
{
    QVector<Comando> out;
    QVector<Fonte> fontes{parteA(*f.kind, f.emPoder)};
    if (f.pendentes)
        fontes << parteB(*f.kind);
    for (const Fonte &s : fontes) {
        Comando c;
        const QString w = condicoes(f, s, &c.binds);
        // A source without receipts selects NULL AS Recibo, so Data, Hora and Nome stay at
        // positions 5, 6 and 7 for both parts. In the grouped form a null quantity counts as 0, so
        // a code with only null quantities sums to 0 and not to null.
        if (porEmpregado)
            c.sql = QStringLiteral("SELECT x.Matricula, x.Codigo, x.Quantidade, x.Motivo, %1 AS Recibo, x.%2 AS Data, "
                                   "x.Hora, e.Nome FROM %3 x JOIN empregados e ON e.Matricula = x.Matricula WHERE 1 = 1%4")
                        .arg(s.recibo ? QStringLiteral("x.Recibo") : QStringLiteral("NULL"), s.data, s.tabela, w);
        else
            c.sql = QStringLiteral("SELECT x.Codigo, SUM(COALESCE(x.Quantidade, 0)) FROM %1 x "
                                   "JOIN empregados e ON e.Matricula = x.Matricula WHERE 1 = 1%2 GROUP BY x.Codigo")
                        .arg(s.tabela, w);
        out << c;
    }
    return out;
}

// Rows are added as the statements are read, so after a false return the list may hold the first
// part alone and must not be shown.
bool EntregasPeriodo::porItem(reporting::ReportBuild &build, const Filtro &f, Linhas *out)
{
    *out = Linhas();
    out->campos = {QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("Quantidade"),
                   QStringLiteral("ValUnitario"), QStringLiteral("VlTotal")};
    Catalogo cat;
    if (!leCatalogo(build, *f.kind, &cat))
        return false;
    // A code delivered to several employees, or found in both parts, is one row.
    QHash<QString, int> linha;
    for (const Comando &c : comandos(f, false)) {
        Linhas l;
        if (!build.le(c.sql, c.binds, &l))
            return false;
        for (const report::Values &v : l.linhas) {
            // Folding makes spellings of a code that fold alike share one row, and it is the same
            // key the catalogue maps use.
            const QString k = dm::calc::fold(v.value(0));
            auto it = linha.constFind(k);
            if (it == linha.constEnd()) {
                // The size before push_back is the position of the row about to be added. The hash
                // keeps positions because the growing vector may move its rows.
                it = linha.insert(k, out->size());
                out->linhas.push_back({v.value(0), cat.nomes.value(k), 0.0, cat.valores.value(k, 0.0), 0.0});
            }
            // A new row starts at 0 and is filled here like a known one. With a unit value of 10,
            // a history sum of 3 and a pending sum of 2, the quantity goes 0, 3, 5 and the total
            // 0, 30, 50. The code shown is the spelling read last.
            report::Values &r = out->linhas[*it];
            r[0] = v.value(0);
            r[2] = r[2].toDouble() + v.value(1).toDouble();
            r[4] = r[2].toDouble() * r[3].toDouble();
        }
    }
    // The statements have no ORDER BY and the second part appends its new codes at the end, so the
    // order is made here.
    ordenaPorCodigo(out);
    return true;
}

// Unlike porItem, nothing is merged: two deliveries of one code to one employee stay two rows. A
// failure midway leaves the rows read so far in out.
bool EntregasPeriodo::porEmpregado(reporting::ReportBuild &build, const Filtro &f, Linhas *out)
{
    *out = Linhas();
    // ordenaEnvios uses positions 0, 1, 5 and 7 of this list, so a column inserted before them
    // shifts its keys.
    out->campos = {QStringLiteral("Matricula"), QStringLiteral("Codigo"),    QStringLiteral("Quantidade"),
                   QStringLiteral("ValUnitario"), QStringLiteral("Hora"),    QStringLiteral("Motivo"),
                   QStringLiteral("Nome"),      QStringLiteral("Empregado"), QStringLiteral("Recibo"),
                   QStringLiteral("Data"),      QStringLiteral("Valor")};
    Catalogo cat;
    if (!leCatalogo(build, *f.kind, &cat))
        return false;
    for (const Comando &c : comandos(f, true)) {
        Linhas l;
        if (!build.le(c.sql, c.binds, &l))
            return false;
        for (const report::Values &v : l.linhas) {
            const QString k = dm::calc::fold(v.value(1));
            const double valor = cat.valores.value(k, 0.0);
            const double q = v.value(2).toDouble();
            // The values are moved from the order of the SELECT to that of campos. Nome is the
            // item's name from the catalogue, while Empregado is the employee's name from the
            // join.
            out->linhas.push_back({v.value(0), v.value(1), q, valor, v.value(6), v.value(3), cat.nomes.value(k),
                                   v.value(7), v.value(4), v.value(5), q * valor});
        }
    }
    ordenaEnvios(out, MatriculaCodigoMotivo);
    return true;
}

void EntregasPeriodo::ordenaPorCodigo(Linhas *l)
{
    std::stable_sort(l->linhas.begin(), l->linhas.end(),
                     [](const report::Values &a, const report::Values &b) { return compara(a.value(0), b.value(0)) < 0; });
}

// Sorts by code first and then, stably, by falling quantity, so ties keep the code order: A 5, B
// 9, C 5 becomes B, A, C.
void EntregasPeriodo::ordenaPorQuantidade(Linhas *l)
{
    ordenaPorCodigo(l);
    std::stable_sort(l->linhas.begin(), l->linhas.end(), [](const report::Values &a, const report::Values &b) {
        return a.value(2).toDouble() > b.value(2).toDouble();
    });
}

void EntregasPeriodo::ordenaEnvios(Linhas *l, OrdemEnvio o)
{
    // Columns: 0 Matricula, 1 Codigo, 5 Motivo, 7 Empregado.
    std::stable_sort(l->linhas.begin(), l->linhas.end(), [o](const report::Values &a, const report::Values &b) {
        // The keys are compared in turn and the first difference decides. Nome compares the
        // employee's name alone, so lines of two employees with one name keep the order they had
        // before the sort.
        const QVector<int> chaves = o == Nome ? QVector<int>{7} : o == MatriculaCodigo ? QVector<int>{0, 1}
                                                                                       : QVector<int>{0, 1, 5};
        for (int c : chaves)
            if (const int d = compara(a.value(c), b.value(c)))
                return d < 0;
        return false;
    });
}

// The labels are padded to eleven characters so that the colons line up in a fixed-width font. The
// report grouped by employee passes false for comEmpregado, since its group headers name each
// employee.
QStringList EntregasPeriodo::linhasCabecalho(const Textos &t, bool comEmpregado)
{
    QStringList l{QStringLiteral("Gerência   : ") + t.gerencia,
                  QStringLiteral("Período    : ") + (t.periodo.isEmpty() ? QStringLiteral("Todos os períodos") : t.periodo),
                  QStringLiteral("Supervisor : ") + t.supervisor, QStringLiteral("Encarregado: ") + t.encarregado};
    if (comEmpregado)
        l << QStringLiteral("Empregado  : ") + t.empregado;
    l << QStringLiteral("Setor      : ") + t.setor << QStringLiteral("Motivo     : ") + t.motivo
      << QStringLiteral("Contrato   : ") + t.contrato
      << (t.emPoder ? QStringLiteral("Somente itens em poder do empregado") : QStringLiteral("Todos os itens entregues"));
    return l;
}

// Both layouts share number and title; the last argument is what keeps their keys apart.
reporting::ReportKey EntregasPeriodo::chave(bool porEmpregado)
{
    return chaveRelato(25, QStringLiteral("RELATÓRIO DE ENTREGAS NO PERÍODO"),
                       porEmpregado ? QStringLiteral("Relato2") : QStringLiteral("Relato"));
}

report::Report EntregasPeriodo::relatorio(const Linhas &rows, const Textos &t)
{
    using namespace report;
    Report r = abreRelatorio(chave(false), linhasCabecalho(t, true));
    Section &s = r.addSection(rows.fonte());
    // Each column starts where the one before it ends, for example 18 + 86 = 104, so widening one
    // means moving those to its right.
    s.field(QStringLiteral("Código"), QStringLiteral("Codigo"), 0, 18)
        .field(QStringLiteral("Descrição"), QStringLiteral("Nome"), 18, 86)
        .field(QStringLiteral("Qtdade"), QStringLiteral("Quantidade"), 104, 22, Align::Right, Format::Money)
        .field(QStringLiteral("Vl Unitário"), QStringLiteral("ValUnitario"), 126, 26, Align::Right, Format::Money)
        .field(QStringLiteral("Vl Total"), QStringLiteral("VlTotal"), 152, 32, Align::Right, Format::DollarParens2);
    // Uses the same 152 and 32 as the Vl Total column, so the sum stands under its figures.
    s.totals.push_back(soma(QStringLiteral("VlTotal"), 152, 32, Format::DollarParens2,
                            QStringLiteral("Total ") + QString(42, QLatin1Char('.')), 18, 108));
    return r;
}

report::Report EntregasPeriodo::relatorioPorEmpregado(const Linhas &rows, const Textos &t)
{
    using namespace report;
    Report r = abreRelatorio(chave(true), linhasCabecalho(t, false));
    Section &s = r.addSection(rows.fonte());
    s.field(QStringLiteral("Código"), QStringLiteral("Codigo"), 0, 14)
        .field(QStringLiteral("Descrição"), QStringLiteral("Nome"), 14, 46)
        .field(QStringLiteral("Qtdade"), QStringLiteral("Quantidade"), 60, 14, Align::Right, Format::Money)
        .field(QStringLiteral("Vl Unitário"), QStringLiteral("ValUnitario"), 74, 18, Align::Right, Format::Money)
        .field(QStringLiteral("Vl Total"), QStringLiteral("Valor"), 92, 22, Align::Right, Format::DollarParens2)
        .field(QStringLiteral("Motivo"), QStringLiteral("Motivo"), 116, 34)
        .field(QStringLiteral("Recibo"), QStringLiteral("Recibo"), 150, 15)
        .field(QStringLiteral("Data"), QStringLiteral("Data"), 165, 18, Align::Left, Format::Date)
        .field(QStringLiteral("Hora"), QStringLiteral("Hora"), 183, 12, Align::Left, Format::HourMinute);
    // Shared by the employee totals and the grand total, so both stand under the Vl Total column
    // at 92, 22.
    auto somaValor = [](const QString &rotulo) {
        return soma(QStringLiteral("Valor"), 92, 22, Format::DollarParens2, rotulo, 14, 60);
    };
    Group g;
    // Grouping by Matricula keeps two employees of the same name apart. In the order porEmpregado
    // leaves, an employee's lines are adjacent.
    g.key = [](const Record &rec) { return rec.value(QStringLiteral("Matricula")); };
    g.header = [](const Record &rec) {
        return QStringLiteral("Empregado: ") + rec.value(QStringLiteral("Matricula")).toString() + QStringLiteral("  ")
               + rec.value(QStringLiteral("Empregado")).toString();
    };
    // The label is empty because the footer function below supplies the text, which changes with
    // the employee.
    Total grupo = somaValor(QString());
    g.totals.push_back(grupo);
    g.footer = [](const Record &rec) {
        return QStringLiteral("Total para ") + rec.value(QStringLiteral("Matricula")).toString();
    };
    s.groups.push_back(g);
    s.totals.push_back(somaValor(QStringLiteral("Total geral ") + QString(18, QLatin1Char('.'))));
    return r;
}

// The flag porEmpregado must match the builder that made the rows: per-item rows are read by
// position, per-line rows by column name.
void EntregasPeriodo::planilha(const Linhas &rows, bool porEmpregado, const Textos &t, reporting::PlanilhaExport *out)
{
    out->produto = QStringLiteral("Tavelmor");
    out->titulo = QStringLiteral("RELAÇÃO DE ITENS ENTREGUES");
    out->filtros = {QStringLiteral("Gerência: ") + t.gerencia,
                    t.periodo.isEmpty() ? QStringLiteral("Período    : Todos os períodos") : QStringLiteral("Período: ") + t.periodo,
                    QStringLiteral("Supervisor: ") + t.supervisor,
                    QStringLiteral("Encarregado: ") + t.encarregado,
                    QStringLiteral("Setor: ") + t.setor,
                    QStringLiteral("Motivo: ") + t.motivo,
                    QStringLiteral("Contrato: ") + t.contrato,
                    t.emPoder ? QStringLiteral("Filtro: Somente itens em poder do empregado")
                              : QStringLiteral("Filtro: Todos os itens entregues")};
    // A date is its day serial, a time its fraction of a day.
    out->datas = sheet::DateMode::Value;
    // Rows are appended below, so what an earlier export left in the same object has to go first.
    out->linhas.clear();
    // Null stays an empty cell; other values are passed as text, so a code such as "00123" keeps
    // its zeros.
    auto texto = [](const QVariant &v) { return v.isNull() ? QVariant() : QVariant(v.toString()); };
    if (!porEmpregado) {
        out->cabecalhos = {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Quantidade"),
                           QStringLiteral("Vl Unitário"), QStringLiteral("Vl Total")};
        for (const report::Values &v : rows.linhas)
            out->linhas << QVector<QVariant>{texto(v.value(0)), texto(v.value(1)), v.value(2).toDouble(),
                                             v.value(3).toDouble(), v.value(4).toDouble()};
        return;
    }
    out->cabecalhos = {QStringLiteral("Matricula"), QStringLiteral("Nome"),       QStringLiteral("Data"),
                       QStringLiteral("Hora"),      QStringLiteral("Código"),     QStringLiteral("Descrição"),
                       QStringLiteral("Quantidade"), QStringLiteral("Vl Unitário"), QStringLiteral("Vl Total"),
                       QStringLiteral("Motivo"),    QStringLiteral("Recibo")};
    for (int i = 0; i < rows.size(); ++i) {
        auto v = [&](const char *c) { return rows.valor(i, QString::fromLatin1(c)); };
        const QTime hora = v("Hora").toTime();
        const QDate data = v("Data").toDate();
        // The order follows the headings above, not campos: the heading Nome takes Empregado and
        // Descrição takes Nome. A time becomes its share of the day, so 06:00 is 21600000 /
        // 86400000 = 0.25. A missing date or time gives an empty cell, where a 0 would read as
        // midnight.
        out->linhas << QVector<QVariant>{texto(v("Matricula")),
                                         texto(v("Empregado")),
                                         data.isValid() ? QVariant(data) : QVariant(),
                                         hora.isValid() ? QVariant(hora.msecsSinceStartOfDay() / 86400000.0) : QVariant(),
                                         texto(v("Codigo")),
                                         texto(v("Nome")),
                                         v("Quantidade").toDouble(),
                                         v("ValUnitario").toDouble(),
                                         v("Valor").toDouble(),
                                         texto(v("Motivo")),
                                         texto(v("Recibo"))};
    }
}

} // namespace tav::stockreports
