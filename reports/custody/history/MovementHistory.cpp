/*
 * Puts together the movement history of items, by item code or by asset number, as one union over
 * many tables, and then completes its rows with names, employee data and CA. Two tables of sources
 * describe the selects; query keeps those the filter asks for, and select writes each one with the
 * same column list. Reports read the whole list through le, while HistoryListModel reads it a page
 * at a time with LIMIT and OFFSET. Both drop neighbouring equal rows before completa appends the
 * calculated columns, which works because the statement's order brings equal rows together.
 */
#include "reports/custody/history/MovementHistory.h"

#include "data/Db.h"
#include "data/ItemKind.h"
#include "data/LoanWriteOffs.h"
#include "data/status/UnitStatus.h"
#include "data/view/GridLook.h"
#include "platform/Days.h"
#include "reports/custody/core/ReportParts.h"

#include <QHash>
#include <QSet>
#include <QSqlRecord>

namespace tav::custody {
namespace {

// One movement source: a select of one table. kind 0: the table's own Tipo column,
// for every kind; a null column: the blank constant (or 0 / 1).
struct Fonte {
    // Index into HistoryFilter::fontes: query skips the source while that box is off. Several
    // sources can share one box, as the entry and the return of maintenance do.
    FonteHistorico caixa;
    char tipo;
    const char *tabela;
    // The label shown as Descreve, padded to 14 characters. completa trims it and compares it with
    // the labels of its CA sources, so rewording one of those here without the other loses the CA.
    const char *rotulo;
    // The date column is also the one the period is tested on. The two histmanut sources use
    // DataEntrada and DataSaida, so one maintenance can show its entry in a period and its return
    // in another.
    const char *data;
    const char *hora;
    const char *termo;      // nullptr: 0
    const char *quantidade; // nullptr: 1
    // The first test of the WHERE. With nullptr select writes Patrimonio IS NOT NULL, and a
    // condition holding :vTipo makes it bind the filter's kind.
    const char *condicao;
    // The column with the item code, which some tables call Ferramenta or EPI; select renames it
    // to Codigo so the union has one name for it.
    const char *codigo;
    bool semEmpregado;      // calibrations and tests: no employee, eight blanks
    bool contrato;          // the table's own Contrato
    bool responsavel;       // the table's own PResponsa
};

// The history by item code, in the order the sources are appended.
const Fonte kPorCodigo[] = {
    {AEnviar, 'F', "ferramentas", "A ser enviado ", "Data", "Hora", nullptr, "Quantidade", "Quantidade > 0", "Codigo", false, true, true},
    {AEnviar, 'E', "aenviarepi", "A ser enviado ", "DataCriacao", "Hora", nullptr, "Quantidade", "Quantidade > 0", "Codigo", false, true, true},
    {AEnviar, 'I', "saidainsumos", "A ser enviado ", "Data", "Hora", "NumeroTermo", "Quantidade",
     "(NumeroTermo IS NULL OR NumeroTermo = 0)", "Codigo", false, true, true},
    {Enviados, 0, "historicoenvios", "Enviado       ", "Data", "Hora", "NumeroTermo", "Quantidade", "Tipo = :vTipo", "Codigo", false, true, true},
    {Devolucoes, 'F', "histdev", "Devolvida     ", "Data", "Hora", "NumeroDevol", "Quant", "Quant > 0", "Ferramenta", false, true, true},
    {Devolucoes, 'F', "devolucao", "Devolvida s/t ", "Data", "Hora", nullptr, "Quantidade", "Quantidade > 0", "Ferramenta", false, true, true},
    {Devolucoes, 'E', "histepi", "Devolvida     ", "Data", "Hora", "NumeroDevol", "Quantidade", "Quantidade > 0", "EPI", false, true, true},
    {Devolucoes, 'E', "devolveepi", "Devolvida s/t ", "Data", "Hora", nullptr, "Quantidade", "Quantidade > 0", "Codigo", false, true, true},
    {Devolucoes, 'I', "devolveinsumos", "Devolvida     ", "Data", "Hora", "NumeroTermo", "Quantidade", "Quantidade > 0", "Codigo", false, true, true},
    {Manutencao, 0, "histmanut", "Entrada Manut ", "DataEntrada", "Hora", nullptr, "Quantidade", "Tipo = :vTipo", "Codigo", false, false, false},
    {Manutencao, 0, "histmanut", "Retorna Manut ", "DataSaida", "Hora", nullptr, "Quantidade", "Tipo = :vTipo", "Codigo", false, false, false},
    {Irrecuperaveis, 0, "irrecuperavel", "Irrecuperável ", "Data", "Hora", nullptr, "Quantidade", "Tipo = :vTipo", "Codigo", false, false, true},
    {Consumidos, 0, "consumidos", "Consumível    ", "DataBaixa", "Hora", "numerodevol", "Quantidade", "Tipo = :vTipo", "Codigo", false, false, true},
    {AfericaoTeste, 'F', "afericao", "Aferição Ida  ", "DataIda", "HoraIda", nullptr, nullptr, "DataIda IS NOT NULL", "Codigo", true, false, false},
    {AfericaoTeste, 'F', "afericao", "Aferição Ret  ", "Data", "Hora", nullptr, nullptr, "Data IS NOT NULL", "Codigo", true, false, false},
    {AfericaoTeste, 'E', "testes", "Teste Ida     ", "DataIda", "HoraIda", nullptr, nullptr, "DataIda IS NOT NULL", "Codigo", true, false, false},
    {AfericaoTeste, 'E', "testes", "Teste Ret     ", "Data", "Hora", nullptr, nullptr, "Data IS NOT NULL", "Codigo", true, false, false},
    {Venda, 'I', "vendas", "Venda         ", "Data", "Hora", nullptr, nullptr, "Codigo IS NOT NULL", "Codigo", false, false, false},
};

// The history by asset number: every kind, no quantity; the own condition is the
// asset test unless given.
const Fonte kPorPatrimonio[] = {
    {AEnviar, 'E', "aenviarepi", "A ser enviado ", "DataCriacao", "Hora", nullptr, nullptr, nullptr, "Codigo", false, true, true},
    {AEnviar, 'F', "ferramentas", "A ser enviado ", "Data", "Hora", nullptr, nullptr, nullptr, "Codigo", false, true, true},
    {AEnviar, 'I', "saidainsumos", "A ser enviado ", "Data", "Hora", nullptr, nullptr,
     "(NumeroTermo IS NULL OR NumeroTermo = 0)", "Codigo", false, true, true},
    {Enviados, 0, "historicoenvios", "Enviado       ", "Data", "Hora", "NumeroTermo", nullptr, nullptr, "Codigo", false, true, true},
    {Devolucoes, 'F', "histdev", "Devolvida     ", "Data", "Hora", "NumeroDevol", nullptr, nullptr, "Ferramenta", false, true, true},
    {Devolucoes, 'F', "devolucao", "Devolvida s/t ", "Data", "Hora", nullptr, nullptr, nullptr, "Ferramenta", false, true, true},
    {Devolucoes, 'E', "histepi", "Devolvida     ", "Data", "Hora", "NumeroDevol", nullptr, nullptr, "EPI", false, true, true},
    {Devolucoes, 'E', "devolveepi", "Devolvida s/t ", "Data", "Hora", nullptr, nullptr, nullptr, "Codigo", false, true, true},
    {Devolucoes, 'I', "devolveinsumos", "Devolvida     ", "Data", "Hora", "NumeroTermo", nullptr, nullptr, "Codigo", false, true, true},
    {Manutencao, 0, "histmanut", "Entrada manut ", "DataEntrada", "Hora", nullptr, nullptr, nullptr, "Codigo", false, false, false},
    {Manutencao, 0, "histmanut", "Retorna manut ", "DataSaida", "Hora", nullptr, nullptr,
     "Patrimonio IS NOT NULL AND DataSaida IS NOT NULL", "Codigo", false, false, false},
    {Irrecuperaveis, 0, "irrecuperavel", "Irrecuperavel ", "Data", "Hora", nullptr, nullptr, nullptr, "Codigo", false, false, true},
    {AfericaoTeste, 'F', "afericao", "Aferição Ida  ", "DataIda", "HoraIda", nullptr, nullptr, "DataIda IS NOT NULL", "Codigo", true, false, false},
    {AfericaoTeste, 'F', "afericao", "Aferição Ret  ", "Data", "Hora", nullptr, nullptr, "Data IS NOT NULL", "Codigo", true, false, false},
    {AfericaoTeste, 'E', "testes", "Testes Ida    ", "DataIda", "HoraIda", nullptr, nullptr, "DataIda IS NOT NULL", "Codigo", true, false, false},
    {AfericaoTeste, 'E', "testes", "Testes Ret    ", "Data", "Hora", nullptr, nullptr, "Data IS NOT NULL", "Codigo", true, false, false},
    {Consumidos, 0, "consumidos", "Consumidos    ", "DataBaixa", "Hora", "numerodevol", nullptr, nullptr, "Codigo", false, false, true},
    {Venda, 'I', "vendas", "Venda         ", "Data", "Hora", nullptr, nullptr, nullptr, "Codigo", false, false, false},
};

// Blanks for columns a table does not have. The 20 serve PResponsa in both lists and Contrato in
// the list by code; the 14 serve Contrato in the list by asset number.
const QString kBrancos20 = QString(20, QLatin1Char(' '));
const QString kBrancos14 = QString(14, QLatin1Char(' '));

// Quotes inside the text are not doubled, so a new label must not contain an apostrophe.
QString literal(const QString &text)
{
    // Fixed texts of this file only (labels and blanks): never outside input.
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Writes the select of one source and adds its values to binds. A union matches columns by
// position, so the columns and their order must be the same for each source of a list; what a
// table lacks is filled with a constant. The selects share placeholder names such as :vTipo and
// :vDat, which works because they all come from the same filter and insert equal values.
QString select(MovementHistory::Lista l, const Fonte &s, const HistoryFilter &f, QVariantMap *binds)
{
    const bool porCodigo = l == MovementHistory::PorCodigo;
    const QString contratoVazio = porCodigo ? kBrancos20 : kBrancos14;
    const QString tipo = s.tipo ? literal(QString(QLatin1Char(s.tipo))) : QStringLiteral("Tipo");
    // With a blank asset text the list by asset number takes each row that passes the source's own
    // condition, and the derived table of matching numbers is not used.
    const bool comPatrimonio = !porCodigo && !f.patrimonio.trimmed().isEmpty();
    const bool porUnidade = comPatrimonio && f.poucasUnidades;
    // STRAIGHT_JOIN: the server cannot tell how few asset numbers a contains pattern
    // matches and would scan the table first; the matching numbers go first.
    QString sql = porUnidade ? QStringLiteral("SELECT STRAIGHT_JOIN ") : QStringLiteral("SELECT ");
    sql += QStringLiteral("%1 AS Codigo, Patrimonio AS patrimonio, %2 AS Tipo, %3 AS Matricula, %4 AS Descreve, "
                                 "%5 AS Data, %6 AS Contrato, %7 AS Hora, %8 AS NumeroTermo, ")
                      .arg(QLatin1String(s.codigo), tipo,
                           s.semEmpregado ? literal(QString(8, QLatin1Char(' '))) : QStringLiteral("Matricula"),
                           literal(QString::fromUtf8(s.rotulo)), QLatin1String(s.data),
                           s.contrato ? QStringLiteral("Contrato") : literal(contratoVazio), QLatin1String(s.hora),
                           s.termo ? QLatin1String(s.termo) : QLatin1String("0"));
    // Only the list by code has a quantity. A source without a quantity column counts as 1 per
    // row, so a calibration adds 1 to the report's total.
    if (porCodigo)
        sql += QStringLiteral("%1 AS Quantidade, ").arg(s.quantidade ? QLatin1String(s.quantidade) : QLatin1String("1"));
    sql += QStringLiteral("%1 AS PResponsa FROM ").arg(s.responsavel ? QStringLiteral("PResponsa") : literal(kBrancos20));
    if (porUnidade) {
        // A contains pattern can use no index: the distinct matching asset numbers are
        // read off the table's narrow index on Patrimonio alone (its non-null range, in
        // order), and the rows then by equality. COUNT(*) keeps the server from jumping
        // from number to number in the index, far slower than reading the range through.
        // The pattern stays on the row too, so the rows are exactly those it matches
        // (equality ignores trailing blanks, the pattern does not).
        sql += QStringLiteral("(SELECT x.Patrimonio AS pm FROM %1 x WHERE x.Patrimonio IS NOT NULL AND x.Patrimonio LIKE :vPatri "
                              "GROUP BY x.Patrimonio HAVING COUNT(*) > 0) m JOIN %1 ON Patrimonio = m.pm")
                   .arg(QLatin1String(s.tabela));
    } else {
        sql += QLatin1String(s.tabela);
    }
    sql += QStringLiteral(" WHERE ");
    if (s.condicao)
        sql += QLatin1String(s.condicao);
    else
        sql += QStringLiteral("Patrimonio IS NOT NULL");
    // A loan's write-off sits under the holder's number: it is no movement of an employee.
    if (qstrcmp(s.tabela, "irrecuperavel") == 0)
        sql += QStringLiteral(" AND ") + loanwriteoffs::isEmployeeWriteOff(QStringLiteral("irrecuperavel"));
    if (s.condicao && QByteArray(s.condicao).contains(":vTipo"))
        binds->insert(QStringLiteral("vTipo"), QString(f.tipo));
    if (porCodigo && !f.item.trimmed().isEmpty()) {
        // A registered code padded to 8: the contains match is the code itself.
        sql += QStringLiteral(" AND %1 = :vCodi").arg(QLatin1String(s.codigo));
        // A blank item leaves this test out, and the list then covers all codes of the chosen
        // kind.
        binds->insert(QStringLiteral("vCodi"), f.item.trimmed());
    } else if (comPatrimonio) {
        // The pattern is a contains match on the trimmed text: " 12 " is bound as %12% and finds
        // A-0123 as well as 12.
        sql += QStringLiteral(" AND Patrimonio LIKE :vPatri");
        binds->insert(QStringLiteral("vPatri"), QLatin1Char('%') + f.patrimonio.trimmed() + QLatin1Char('%'));
    }
    if (!f.todoPeriodo) {
        // Both ends belong to the period, and the column tested is the source's own date.
        sql += QStringLiteral(" AND %1 >= :vDat AND %1 <= :vDet").arg(QLatin1String(s.data));
        // An invalid date is bound as a null of type date. A comparison with null is not true, so
        // a missing end gives no rows instead of opening the period.
        binds->insert(QStringLiteral("vDat"), f.de.isValid() ? QVariant(f.de) : QVariant(QMetaType(QMetaType::QDate)));
        binds->insert(QStringLiteral("vDet"), f.ate.isValid() ? QVariant(f.ate) : QVariant(QMetaType(QMetaType::QDate)));
    }
    // Eight zeros stand for every employee. Sources without an employee have no Matricula column
    // to test, and query leaves them out as soon as one employee is chosen.
    if (!s.semEmpregado && f.matricula != QLatin1String("00000000")) {
        sql += QStringLiteral(" AND Matricula = :vMatricula");
        binds->insert(QStringLiteral("vMatricula"), f.matricula);
    }
    return sql;
}

// Equality as a case-insensitive, blank-padded text column would give it: "ab " equals "AB", while
// a leading blank or another accent still makes a difference.
bool comparaTexto(const QVariant &a, const QVariant &b)
{
    QString x = a.toString(), y = b.toString();
    while (x.endsWith(QLatin1Char(' ')))
        x.chop(1);
    while (y.endsWith(QLatin1Char(' ')))
        y.chop(1);
    return x.compare(y, Qt::CaseInsensitive) == 0;
}

// A comma list of placeholders :prefix0.. bound to the values.
QString lista(const QString &prefix, const QStringList &values, QVariantMap *binds)
{
    // With prefix "m" and two values the text is ":m0, :m1" and binds gets m0 and m1. Lists used
    // in one statement need different prefixes, or the later one would overwrite the earlier one's
    // values.
    QStringList names;
    for (int i = 0; i < values.size(); ++i) {
        const QString n = prefix + QString::number(i);
        names << QLatin1Char(':') + n;
        binds->insert(n, values.at(i));
    }
    return names.join(QStringLiteral(", "));
}

// The same rule as comparaTexto in the form of a hash key: trailing blanks cut and letters in
// upper case. Both the insertion and the look-up must go through it, or codes differing only in
// case or padding would miss each other.
QString chaveTexto(const QVariant &v)
{
    QString s = v.toString();
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s.toUpper();
}

// The kind letter in upper case; a null or blank kind gives a null QChar, for which catalogo has
// no table.
QChar letra(const QVariant &tipo)
{
    const QString t = tipo.toString().trimmed().toUpper();
    return t.isEmpty() ? QChar() : t.at(0);
}

const char *catalogo(QChar tipo)
{
    if (tipo == QLatin1Char('F'))
        return "itens";
    if (tipo == QLatin1Char('E'))
        return "epi";
    if (tipo == QLatin1Char('I'))
        return "insumos";
    return nullptr;
}

} // namespace

// In the list by asset number the AfericaoTeste box does not count as a choice on its own,
// although query adds its sources there when it is on together with others and no employee is
// chosen.
bool MovementHistory::algumaFonte(Lista l, const HistoryFilter &f)
{
    for (int i = 0; i < kFontes; ++i)
        if (f.fontes[i] && (l == PorCodigo || i != AfericaoTeste))
            return true;
    return false;
}

// Joins the selects of the sources that pass the filter. With distinct the server removes repeated
// rows through UNION. Without it UNION ALL keeps them, and the longer ORDER BY names each column
// of the list, so equal rows end up side by side for removeRepetidas and pages cut by OFFSET fall
// in a stable order. A column added to select therefore belongs in that ORDER BY too.
MiscQuery MovementHistory::query(Lista l, const HistoryFilter &f, bool distinct)
{
    MiscQuery q;
    const bool porCodigo = l == PorCodigo;
    const bool semEmpregado = f.matricula == QLatin1String("00000000");
    QStringList selects;
    auto add = [&](const Fonte &s) {
        if (!f.fontes[s.caixa])
            return;
        if (s.semEmpregado && !semEmpregado)
            return; // calibrations and tests have no employee
        // Sources with a letter of their own serve one kind; those with 0 serve whichever is asked
        // for. For 'E' with all boxes on and every employee, five EPI sources and five common ones
        // remain, ten selects in all; choosing an employee drops the two tests and leaves eight.
        if (porCodigo && s.tipo && QLatin1Char(s.tipo) != f.tipo)
            return;
        selects << select(l, s, f, &q.binds);
    };
    if (porCodigo)
        for (const Fonte &s : kPorCodigo)
            add(s);
    else
        for (const Fonte &s : kPorPatrimonio)
            add(s);
    // With no source left the statement stays empty. le and setQuery take that as an empty list,
    // not as a failure.
    if (selects.isEmpty())
        return q;
    q.sql = selects.join(distinct ? QStringLiteral(" UNION ") : QStringLiteral(" UNION ALL "));
    if (porCodigo)
        q.sql += distinct ? QStringLiteral(" ORDER BY Data, Hora, Codigo, Matricula")
                          : QStringLiteral(" ORDER BY Data, Hora, Codigo, Matricula, patrimonio, Tipo, Descreve, Contrato, "
                                           "NumeroTermo, Quantidade, PResponsa");
    else
        q.sql += distinct ? QStringLiteral(" ORDER BY patrimonio, Data, Hora, Codigo")
                          : QStringLiteral(" ORDER BY patrimonio, Data, Hora, Codigo, Tipo, Matricula, Descreve, Contrato, "
                                           "NumeroTermo, PResponsa");
    return q;
}

// Searches the unit tables of all kinds for asset numbers containing the text. The LEFT JOIN keeps
// a unit whose code is not in the catalogue, with a null name, and the one bound pattern serves
// each select.
MiscQuery MovementHistory::unidades(const QString &patrimonio)
{
    MiscQuery q;
    QStringList selects;
    for (const ItemKind *k : itemkind::all())
        selects << QStringLiteral("SELECT u.Codigo, '%1' AS Tipo, u.Patrimonio, c.Nome FROM %2 u LEFT JOIN %3 c ON c.Codigo = u.Codigo "
                                  "WHERE u.Patrimonio LIKE :vPatri")
                       .arg(k->letter, k->unitsTable, k->catalogue);
    q.sql = selects.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY Patrimonio, Tipo, Codigo");
    q.binds.insert(QStringLiteral("vPatri"), QLatin1Char('%') + patrimonio.trimmed() + QLatin1Char('%'));
    return q;
}

// Two nulls are equal here, unlike in SQL, and a null differs from any value, even an empty text.
// Text is compared without regard to case or trailing blanks. Rows of different length are
// different, so both must be at the same stage, with or without the calculated columns.
bool MovementHistory::mesmaLinha(const report::Values &a, const report::Values &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const QVariant &x = a.at(i), &y = b.at(i);
        if (x.isNull() || y.isNull()) {
            if (x.isNull() != y.isNull())
                return false;
            continue;
        }
        const int t = x.metaType().id();
        if (t == QMetaType::QString || t == QMetaType::QByteArray) {
            if (!comparaTexto(x, y))
                return false;
        } else if (x != y) {
            return false;
        }
    }
    return true;
}

// Removes each row equal to the last one kept, compacting the vector in place. It sees neighbours
// only, so the rows must come sorted. Rows before from are not touched; when from is 0, anterior
// can give the last row of the previous page, so that a repetition across the page break is found
// too.
void MovementHistory::removeRepetidas(reporting::Linhas *rows, int from, const report::Values *anterior)
{
    QVector<report::Values> &l = rows->linhas;
    int out = from;
    const report::Values *last = from > 0 ? &l[from - 1] : anterior;
    report::Values kept;
    for (int i = from; i < l.size(); ++i) {
        // For rows A, A, B: the first A stays and out becomes 1, the second is skipped, B moves to
        // slot 1 and out becomes 2, the final size.
        if (last && mesmaLinha(l.at(i), *last))
            continue;
        if (out != i)
            l[out] = std::move(l[i]);
        // Points at the slot the row was kept in, because l[i] may just have been moved from.
        last = &l[out];
        ++out;
    }
    l.resize(out);
}

// completa writes its values by position after the statement's columns, so this order and its
// assignments r[base], r[base + 1] and so on must change together. The spelling of the names
// differs between the two lists, and the report and spreadsheet fields follow it.
QStringList MovementHistory::calculadas(Lista l)
{
    if (l == PorCodigo)
        return {QStringLiteral("Nome"), QStringLiteral("CA"), QStringLiteral("cargo"), QStringLiteral("setor"),
                QStringLiteral("empregado")};
    return {QStringLiteral("Nome"), QStringLiteral("Empregado"), QStringLiteral("Cargo"), QStringLiteral("Setor")};
}

// Completes the rows from index from on. A first pass collects the distinct employees, codes and
// dates, at most three statements look them up, and a last pass fills the calculated columns in
// memory, which avoids a statement per row. It returns false as soon as one look-up fails, leaving
// the calculated values unset.
bool MovementHistory::completa(Lista l, const LeLinhas &le, reporting::Linhas *rows, int from)
{
    const QStringList extra = calculadas(l);
    // The number of columns that came from the statement, whether or not an earlier call has
    // already added the names. By code that is 11: the first call finds 11 names and makes them
    // 16, a second one takes 16 - 5 = 11 again.
    const int base = rows->campos.size() - (rows->coluna(extra.first()) >= 0 ? extra.size() : 0);
    if (rows->coluna(extra.first()) < 0)
        rows->campos += extra;
    const int cCodigo = rows->coluna(QStringLiteral("Codigo")), cTipo = rows->coluna(QStringLiteral("Tipo")),
              cMat = rows->coluna(QStringLiteral("Matricula")), cDesc = rows->coluna(QStringLiteral("Descreve")),
              cData = rows->coluna(QStringLiteral("Data")), cHora = rows->coluna(QStringLiteral("Hora")),
              cContrato = rows->coluna(QStringLiteral("Contrato")), cPat = rows->coluna(QStringLiteral("patrimonio"));
    QSet<QString> mats;
    QHash<QChar, QSet<QString>> codigos;
    QSet<QString> epiMats, epiCodigos, rotulos;
    QSet<QDate> epiDatas;
    for (int i = from; i < rows->size(); ++i) {
        report::Values &r = rows->linhas[i];
        r.resize(base + extra.size());
        const QString mat = r.at(cMat).toString().trimmed();
        if (!mat.isEmpty())
            mats.insert(mat);
        const QChar tipo = letra(r.at(cTipo));
        const QString codigo = r.at(cCodigo).toString().trimmed();
        if (!codigo.isEmpty() && catalogo(tipo))
            codigos[tipo].insert(codigo);
        // Only the list by code has a CA column, and only an EPI row with employee, code and date
        // can be looked up. The labels are kept as well, so that just the tables they refer to are
        // read.
        if (l == PorCodigo && tipo == QLatin1Char('E') && !mat.isEmpty() && !codigo.isEmpty() && r.at(cData).isValid()) {
            epiMats.insert(mat);
            epiCodigos.insert(codigo);
            epiDatas.insert(r.at(cData).toDate());
            rotulos.insert(r.at(cDesc).toString().trimmed());
        }
    }
    // Leaves after the column names were added, so an empty list has the same columns as a full
    // one.
    if (rows->size() <= from)
        return true;

    // The employees of the rows.
    QHash<QString, QStringList> empregados;
    if (!mats.isEmpty()) {
        QVariantMap b;
        const QString sql = QStringLiteral("SELECT Matricula, Nome, Cargo, Setor FROM empregados WHERE Matricula IN (%1)")
                                .arg(lista(QStringLiteral("m"), QStringList(mats.begin(), mats.end()), &b));
        reporting::Linhas e;
        if (!le(sql, b, &e))
            return false;
        for (const report::Values &v : e.linhas)
            empregados.insert(chaveTexto(v.at(0)), {v.at(1).toString(), v.at(2).toString(), v.at(3).toString()});
    }
    // The item names, every kind in one statement.
    QHash<QString, QString> nomes; // "F|code"
    if (!codigos.isEmpty()) {
        QVariantMap b;
        QStringList selects;
        // The kind letter is part of the placeholder prefix (cF0, cE0), which keeps the code lists
        // of the kinds apart in the shared binds.
        for (auto it = codigos.cbegin(); it != codigos.cend(); ++it)
            selects << QStringLiteral("SELECT '%1' AS Tipo, Codigo, Nome FROM %2 WHERE Codigo IN (%3)")
                           .arg(it.key(), QLatin1String(catalogo(it.key())),
                                lista(QStringLiteral("c") + it.key(), QStringList(it.value().begin(), it.value().end()), &b));
        reporting::Linhas n;
        if (!le(selects.join(QStringLiteral(" UNION ALL ")), b, &n))
            return false;
        for (const report::Values &v : n.linhas)
            nomes.insert(v.at(0).toString() + QLatin1Char('|') + chaveTexto(v.at(1)), v.at(2).toString());
    }
    // The CA of EPI rows, from the table the row's label names.
    struct CaRow {
        QString rotulo;
        report::Values v; // Matricula, Codigo, Data, Hora, Patrimonio, Contrato, CA
    };
    QVector<CaRow> cas;
    if (!epiMats.isEmpty()) {
        struct CaFonte {
            const char *rotulo, *sql;
        };
        // The selects must agree in their eight columns, as they are joined in a union. The first
        // becomes the row's label and the rest go to CaRow in the order given there. Pending
        // deliveries carry the asset number and a null contract, the others a contract and a null
        // asset number, matching the test caDe makes for each.
        static const CaFonte kCa[] = {
            {"A ser enviado", "SELECT 'A ser enviado' AS R, Matricula, Codigo, DataCriacao, Hora, Patrimonio, NULL, CA FROM aenviarepi "
                              "WHERE Matricula IN (%1) AND Codigo IN (%2) AND DataCriacao IN (%3)"},
            {"Enviado", "SELECT 'Enviado', Matricula, Codigo, Data, Hora, NULL, Contrato, CA FROM historicoenvios "
                        "WHERE Tipo = 'E' AND Matricula IN (%1) AND Codigo IN (%2) AND Data IN (%3)"},
            {"Devolvida", "SELECT 'Devolvida', Matricula, EPI, Data, Hora, NULL, Contrato, CA FROM histepi "
                          "WHERE Matricula IN (%1) AND EPI IN (%2) AND Data IN (%3)"},
            {"Devolvida s/t", "SELECT 'Devolvida s/t', Matricula, Codigo, Data, Hora, NULL, Contrato, CA FROM devolveepi "
                              "WHERE Matricula IN (%1) AND Codigo IN (%2) AND Data IN (%3)"},
        };
        // The three IN lists bring more than the rows need: with employee 1 on one day and
        // employee 2 on another, they also match employee 1 on the second day. caDe picks the
        // exact row afterwards.
        QVariantMap b;
        const QString m = lista(QStringLiteral("em"), QStringList(epiMats.begin(), epiMats.end()), &b);
        const QString c = lista(QStringLiteral("ec"), QStringList(epiCodigos.begin(), epiCodigos.end()), &b);
        QStringList datas;
        int i = 0;
        for (const QDate &d : epiDatas) {
            const QString n = QStringLiteral("ed") + QString::number(i++);
            datas << QLatin1Char(':') + n;
            b.insert(n, d);
        }
        QStringList selects;
        for (const CaFonte &s : kCa)
            if (rotulos.contains(QLatin1String(s.rotulo)))
                selects << QString::fromLatin1(s.sql).arg(m, c, datas.join(QStringLiteral(", ")));
        // A label without a CA table, such as that of a maintenance or a test, adds no select;
        // when no label has one, nothing is read.
        if (!selects.isEmpty()) {
            reporting::Linhas ca;
            if (!le(selects.join(QStringLiteral(" UNION ALL ")), b, &ca))
                return false;
            for (const report::Values &v : ca.linhas)
                cas.push_back({v.at(0).toString(), v.mid(1)});
        }
    }
    auto igual = [](const QVariant &a, const QVariant &b) {
        // A lookup by a null value finds nothing, as a bound equality does.
        if (a.isNull() || b.isNull())
            return false;
        const int t = a.metaType().id();
        if (t == QMetaType::QString || t == QMetaType::QByteArray)
            return comparaTexto(a, b);
        return a == b;
    };
    // Takes the first look-up row that agrees in label, employee, code, date and time, and then in
    // asset number for pending deliveries or in contract for the others. Because igual refuses
    // nulls, a pending row without an asset number gets the dash. A match whose CA is null gives
    // an empty text, not the dash.
    auto caDe = [&](const report::Values &r) -> QString {
        const QString rotulo = r.at(cDesc).toString().trimmed();
        for (const CaRow &x : cas) {
            if (x.rotulo != rotulo || !igual(x.v.at(0), r.at(cMat)) || !igual(x.v.at(1), r.at(cCodigo))
                || x.v.at(2).toDate() != r.at(cData).toDate() || !igual(x.v.at(3), r.at(cHora)))
                continue;
            if (rotulo == QLatin1String("A ser enviado") ? !igual(x.v.at(4), r.at(cPat)) : !igual(x.v.at(5), r.at(cContrato)))
                continue;
            return x.v.at(6).toString();
        }
        return QStringLiteral("  -  ");
    };

    for (int i = from; i < rows->size(); ++i) {
        report::Values &r = rows->linhas[i];
        const QChar tipo = letra(r.at(cTipo));
        const QString nome = nomes.value(QString(tipo) + QLatin1Char('|') + chaveTexto(r.at(cCodigo)));
        // The three texts are name, post and sector, in that order. The default of three empty
        // ones keeps the at() calls below in range when the employee is not registered.
        const QStringList emp = empregados.value(chaveTexto(r.at(cMat)), {QString(), QString(), QString()});
        // The positions follow calculadas: by code the CA comes second and the employee's name
        // last, by asset number the name comes right after the item's.
        if (l == PorCodigo) {
            r[base] = nome;
            r[base + 1] = tipo == QLatin1Char('E') ? caDe(r) : QString();
            r[base + 2] = emp.at(1);
            r[base + 3] = emp.at(2);
            r[base + 4] = emp.at(0);
        } else {
            r[base] = nome;
            r[base + 1] = emp.at(0);
            r[base + 2] = emp.at(1);
            r[base + 3] = emp.at(2);
        }
    }
    return true;
}

// Adds the holder and the status to the rows of unidades. Rows are grouped by kind letter so that
// the status service is called once per kind; a row whose letter is not known keeps both columns
// null.
void MovementHistory::completaUnidades(QSqlDatabase db, reporting::Linhas *rows, int from)
{
    if (rows->coluna(QStringLiteral("Matricula")) < 0)
        rows->campos << QStringLiteral("Matricula") << QStringLiteral("Status");
    const int cCodigo = rows->coluna(QStringLiteral("Codigo")), cTipo = rows->coluna(QStringLiteral("Tipo")),
              cPat = rows->coluna(QStringLiteral("Patrimonio")), cMat = rows->coluna(QStringLiteral("Matricula")),
              cStatus = rows->coluna(QStringLiteral("Status"));
    QHash<QChar, QVector<int>> porTipo;
    for (int i = from; i < rows->size(); ++i) {
        rows->linhas[i].resize(rows->campos.size());
        porTipo[letra(rows->linhas[i].at(cTipo))] << i;
    }
    for (auto it = porTipo.cbegin(); it != porTipo.cend(); ++it) {
        bool ok = false;
        const status::ItemKind kind = status::kindFromLetter(it.key(), &ok);
        if (!ok)
            continue;
        QVector<status::UnitKey> keys;
        for (int i : it.value())
            keys.push_back({rows->linhas[i].at(cCodigo).toString(), rows->linhas[i].at(cPat).toString()});
        const QVector<status::UnitStatusResult> r = status::UnitStatusService::compute(db, kind, keys);
        // Result k belongs to key k, and it.value() holds the row index for that same position, so
        // the three must stay in step.
        for (int k = 0; k < it.value().size() && k < r.size(); ++k) {
            report::Values &v = rows->linhas[it.value().at(k)];
            v[cMat] = r.at(k).matricula;
            v[cStatus] = r.at(k).status;
        }
    }
}

bool MovementHistory::le(reporting::ReportBuild &b, Lista l, const HistoryFilter &f, reporting::Linhas *out)
{
    *out = {};
    const MiscQuery q = query(l, f);
    if (q.sql.isEmpty())
        return true;
    if (!b.le(q.sql, q.binds, out))
        return false;
    // Done on the whole list, before it is sliced and before columns are added: once sliced, two
    // equal rows on either side of a cut would both stay.
    removeRepetidas(out);
    const LeLinhas leBuild = [&b](const QString &sql, const QVariantMap &binds, reporting::Linhas *o) {
        return b.le(sql, binds, o);
    };
    // The look-ups batched over slices of the list, so no statement grows without bound.
    constexpr int kFatia = 500;
    reporting::Linhas todas = std::move(*out);
    out->campos = todas.campos;
    // For 1200 rows the slices are 500, 500 and 200, each with its own look-ups. A failure in one
    // ends the build, with the slices already finished left in out.
    for (int at = 0; at < todas.size(); at += kFatia) {
        reporting::Linhas fatia;
        fatia.campos = todas.campos;
        fatia.linhas = todas.linhas.mid(at, kFatia);
        if (!completa(l, leBuild, &fatia))
            return false;
        out->campos = fatia.campos;
        out->linhas += std::move(fatia.linhas);
    }
    // With no rows the loop does not run, so the calculated columns are named here for the report
    // and the spreadsheet to find.
    if (todas.isEmpty())
        out->campos += calculadas(l);
    return true;
}

// Describes the layout for one of the two lists. By code the rows are grouped by employee and the
// quantity is totalled per group and at the end; by asset number they are grouped by asset and
// item, without totals since that list has no quantity. The field names must be those query and
// completa give.
report::Report MovementHistory::relatorio(Lista l, const reporting::Linhas &rows, const QString &periodo, bool comCA)
{
    using report::Align;
    using report::Format;
    report::Report r;
    r.orientation = QPageLayout::Landscape;
    if (!periodo.isEmpty())
        r.header.lines << periodo;
    report::Section &s = r.addSection(rows.fonte());
    Colunas c{s, 1.5};
    // Both lists: the contract, the moment and the term after the first three columns.
    const auto contratoMomento = [&c](double larguraTermo) {
        c.add(QStringLiteral("Contrato"), QStringLiteral("Contrato"), 30);
        c.add(QStringLiteral("Data"), QStringLiteral("Data"), 17, Align::Left, Format::Date);
        c.add(QStringLiteral("Hora"), QStringLiteral("Hora"), 10, Align::Left, Format::Time);
        c.add(QStringLiteral("Nº Termo"), QStringLiteral("NumeroTermo"), larguraTermo, Align::Right);
    };
    if (l == PorCodigo) {
        r.name = QStringLiteral("Relato2");
        c.add(QStringLiteral("Código"), QStringLiteral("Codigo"), 16);
        c.add(QStringLiteral("Nome"), QStringLiteral("Nome"), 62);
        c.add(QStringLiteral("Patrimônio"), QStringLiteral("patrimonio"), 26);
        contratoMomento(14);
        // What add returns is passed to totalDe together with the width 16, so a change of this
        // column's width has to be made there too.
        const double xQtd = c.add(QStringLiteral("Qtdade"), QStringLiteral("Quantidade"), 16, Align::Right, Format::Money);
        c.add(QStringLiteral("Descrição"), QStringLiteral("Descreve"), 26);
        if (comCA)
            c.add(QStringLiteral("CA"), QStringLiteral("CA"), 20);
        report::Group emp;
        // Breaks whenever the employee changes between two rows in date order: one
        // employee's header can come back.
        emp.key = [](const report::Record &rec) { return rec.value(QStringLiteral("Matricula")); };
        emp.header = [](const report::Record &rec) {
            return QStringLiteral("Empregado: ") + rec.value(QStringLiteral("Matricula")).toString() + QStringLiteral("  ")
                   + rec.value(QStringLiteral("empregado")).toString() + QStringLiteral("    Setor: ")
                   + rec.value(QStringLiteral("setor")).toString() + QStringLiteral("    Cargo: ")
                   + rec.value(QStringLiteral("cargo")).toString();
        };
        report::Total t = totalDe(QStringLiteral("Quantidade"), xQtd, 16, Format::Money,
                                  QStringLiteral("Quantidade total dos itens  da matrícula....."), 80);
        emp.totals = {t};
        s.groups.push_back(emp);
        // The same total serves the end of the report under another label. The group took its copy
        // above, so the change does not reach it.
        t.label = QStringLiteral("Quantidade total dos itens do relatório ......");
        s.totals = {t};
    } else {
        r.name = QStringLiteral("Relato");
        c.add(QStringLiteral("Código"), QStringLiteral("Matricula"), 16);
        c.add(QStringLiteral("Nome"), QStringLiteral("Empregado"), 70);
        c.add(QStringLiteral("Setor"), QStringLiteral("Setor"), 45);
        contratoMomento(16);
        c.add(QStringLiteral("Descrição"), QStringLiteral("Descreve"), 30);
        report::Group pat;
        pat.key = [](const report::Record &rec) { return rec.value(QStringLiteral("patrimonio")); };
        pat.header = [](const report::Record &rec) {
            return QStringLiteral("PATRIMÔNIO: ") + rec.value(QStringLiteral("patrimonio")).toString();
        };
        report::Group item;
        // The rows come by asset number, then date and time, and the code after that. Where one
        // asset number occurs under several codes, an item's header can therefore come back within
        // the asset.
        item.key = [](const report::Record &rec) { return rec.value(QStringLiteral("Codigo")); };
        item.header = [](const report::Record &rec) {
            return QStringLiteral("ITEM: ") + rec.value(QStringLiteral("Codigo")).toString() + QStringLiteral("  ")
                   + rec.value(QStringLiteral("Nome")).toString();
        };
        s.groups = {pat, item};
    }
    return r;
}

// Pairs of field and column title, in the order of the spreadsheet. The fields keep the spelling
// of calculadas: "cargo" by code, "Cargo" by asset number.
QVector<QPair<QString, QString>> MovementHistory::camposPlanilha(Lista l)
{
    if (l == PorCodigo)
        return {{"Matricula", ""},        {"Tipo", ""},       {"Codigo", "Código"},   {"patrimonio", "Patrimônio"},
                {"Nome", ""},             {"Descreve", ""},   {"Data", "Data"},       {"Hora", ""},
                {"Quantidade", ""},       {"Contrato", ""},   {"CA", ""},             {"PResponsa", "Responsável"},
                {"cargo", ""},            {"setor", ""},      {"empregado", ""}};
    return {{"Matricula", ""}, {"Tipo", ""},     {"patrimonio", "Patrimônio"}, {"Codigo", "Código"}, {"Nome", ""},
            {"Descreve", ""},  {"Data", "Data"}, {"Hora", ""},                 {"Contrato", ""},     {"PResponsa", "Responsável"},
            {"Empregado", ""}, {"Cargo", ""},    {"Setor", ""},                {"NumeroTermo", ""}};
}

QString MovementHistory::nomePlanilha(Lista l)
{
    return l == PorCodigo ? QStringLiteral("qFiltro2") : QStringLiteral("qFiltro");
}

// ---- the paged list ---------------------------------------------------------------

HistoryListModel::HistoryListModel(QSqlDatabase db, Tipo tipo, MovementHistory::Lista lista, int pageSize, QObject *parent)
    : QAbstractTableModel(parent), m_db(std::move(db)), m_tipo(tipo), m_lista(lista), m_pageSize(qMax(1, pageSize))
{
}

// The visible columns are set apart from the query and survive limpa. A change in their number
// needs a model reset, or an attached view would keep the old column count.
void HistoryListModel::setColunas(const QStringList &campos, const QStringList &titulos)
{
    beginResetModel();
    m_campos = campos;
    m_titulos = titulos;
    endResetModel();
}

// Reads the next page and appends it. The order of steps matters: the extra row is cut and the raw
// rows counted before repetitions go, and repetitions go before columns are added. On a failure
// m_lidas may already have moved on, so the callers do not retry: setQuery clears the model and
// fetchMore ends the paging.
bool HistoryListModel::lePagina()
{
    // Counts the statements of this page that run through le, the page's own and the look-ups of
    // completa. Those completaUnidades causes are not included.
    m_statements = 0;
    const LeLinhas le = [this](const QString &sql, const QVariantMap &binds, reporting::Linhas *out) {
        ++m_statements;
        db::Query q(m_db);
        q.setForwardOnly(true);
        if (!q.run(sql, binds))
            return false;
        // The names come from the record and not from a row, so a page without rows still has its
        // columns.
        const QSqlRecord rec = q.record();
        out->campos.clear();
        for (int i = 0; i < rec.count(); ++i)
            out->campos << rec.fieldName(i);
        while (q.next()) {
            report::Values v(rec.count());
            for (int i = 0; i < rec.count(); ++i)
                v[i] = q.value(i);
            out->linhas.push_back(std::move(v));
        }
        return true;
    };
    QVariantMap binds = m_query.binds;
    binds.insert(QStringLiteral("pgLimit"), m_pageSize + 1); // one more tells whether a page follows
    // Counts rows of the statement, not rows shown. With a page size of 100 and 101 rows read, one
    // is cut; if 3 of the remaining 100 are repetitions, 97 are shown and the next offset is still
    // 100.
    binds.insert(QStringLiteral("pgOffset"), m_lidas);
    reporting::Linhas page;
    if (!le(m_query.sql + QStringLiteral(" LIMIT :pgLimit OFFSET :pgOffset"), binds, &page))
        return false;
    m_more = page.size() > m_pageSize;
    if (m_more)
        page.linhas.resize(m_pageSize);
    m_lidas += page.size();
    if (m_tipo == Historico) {
        // The last kept row of the page before, without its calculated columns.
        report::Values anterior;
        // Rows already shown carry the calculated columns, while the new page has just the
        // statement's. Cut to that length, 16 to 11 by code, since mesmaLinha finds rows of
        // different length unequal.
        if (!m_rows.isEmpty())
            anterior = m_rows.linhas.last().mid(0, page.campos.size());
        MovementHistory::removeRepetidas(&page, 0, m_rows.isEmpty() ? nullptr : &anterior);
        if (!MovementHistory::completa(m_lista, le, &page))
            return false;
    } else {
        MovementHistory::completaUnidades(m_db, &page);
    }
    // Taken after the completion, so the calculated columns are included and data can find them by
    // name.
    if (m_rows.campos.isEmpty())
        m_rows.campos = page.campos;
    // A page made up entirely of repetitions adds nothing, and beginInsertRows must not be given
    // an empty range. m_more can still be true, so a later fetch goes on from the new offset.
    if (page.isEmpty())
        return true;
    beginInsertRows({}, m_rows.size(), m_rows.size() + page.size() - 1);
    m_rows.linhas += std::move(page.linhas);
    endInsertRows();
    return true;
}

void HistoryListModel::limpa()
{
    beginResetModel();
    m_query = {};
    m_rows = {};
    m_lidas = 0;
    m_more = false;
    endResetModel();
}

// Starts a new list with its first page. The old rows go first, even when the new query is empty
// or fails, so the model does not show results of an earlier filter; after a failure it is empty
// and has no further page.
bool HistoryListModel::setQuery(const MiscQuery &q)
{
    limpa();
    if (q.sql.isEmpty())
        return true;
    m_query = q;
    if (!lePagina()) {
        limpa();
        return false;
    }
    return true;
}

// A valid parent has no children, as Qt expects of a table model.
int HistoryListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows.size(); }
int HistoryListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_campos.size()); }

QVariant HistoryListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.column() >= m_campos.size())
        return {};
    // The value is found by field name, so the visible columns can be a subset of the row's and in
    // another order.
    const QString campo = m_campos.at(index.column());
    const QVariant v = m_rows.valor(index.row(), campo);
    if (v.metaType().id() == QMetaType::QTime)
        return grid::shortTime(v);
    // A union's time can come back as its text ("08:00:00"): shown "HH:mm" too.
    if (campo.compare(QLatin1String("Hora"), Qt::CaseInsensitive) == 0)
        return grid::shortTime(v);
    if (v.metaType().id() == QMetaType::QDate)
        return shownDate(v.toDate());
    return v;
}

QVariant HistoryListModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_campos.size())
        return QAbstractTableModel::headerData(section, o, role);
    // A column without a title of its own shows its field name.
    return section < m_titulos.size() ? m_titulos.at(section) : m_campos.at(section);
}

bool HistoryListModel::canFetchMore(const QModelIndex &parent) const { return !parent.isValid() && m_more; }

void HistoryListModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_more)
        return;
    // Without this an attached view would see canFetchMore still true and could run the failing
    // statement again and again. The rows already read stay.
    if (!lePagina())
        m_more = false;
}

} // namespace tav::custody
