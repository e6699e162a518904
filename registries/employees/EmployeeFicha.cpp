/*
 * Gathers the data about one employee for his item list and his clearance: personal record,
 * company, items, open vales and the stored term text. The item list is built on EmployeeCustody,
 * from history or current custody, then filtered and sorted here. The clearance side counts what
 * is still in his hands and turns the counts into a sentence. Each method runs its own statements
 * on the shared connection and keeps nothing between calls. Only garanteEmpresa and gravaTermoNC
 * write to the database.
 */
#include "registries/employees/EmployeeFicha.h"

#include "data/Db.h"
#include "data/ItemKind.h"
#include "registries/employees/EmployeeCustody.h"
#include "shell/helpers/Helpers.h"

#include <algorithm>

namespace tav::employees {

namespace {

// Any letter other than E and F falls to the miscellaneous label. The label is also the first sort
// key of montaLista, so its text decides the order of the groups.
QString tipoDe(QChar letter)
{
    if (letter == QLatin1Char('E'))
        return kTipoEPIs;
    if (letter == QLatin1Char('F'))
        return kTipoFerramentas;
    return kTipoDiversos;
}

bool kindChosen(QChar letter, FichaOptions::Tipos t)
{
    switch (t) {
    case FichaOptions::Tipos::Todos: return true;
    case FichaOptions::Tipos::EPIs: return letter == QLatin1Char('E');
    case FichaOptions::Tipos::Ferramentas: return letter == QLatin1Char('F');
    case FichaOptions::Tipos::Diversos: return letter == QLatin1Char('I');
    }
    return false;
}

// "Luva" with CA 123 becomes "Luva CA: 123"; for another kind, or with an empty CA, the name is
// unchanged.
QString nomeComCA(const QString &nome, QChar letter, const QString &ca)
{
    return letter == QLatin1Char('E') && !ca.isEmpty() ? nome + QStringLiteral(" CA: ") + ca : nome;
}

// The fallback depends on whether the unit exists, not on its text: a unit found with an empty
// description stays empty.
QString descricaoDe(bool found, const QString &d) { return found ? d : kSemUnidade; }

// The columns a history row and a held row share.
template <typename Row>
ListaItem itemDe(const Row &h, QChar letter)
{
    // dtDevolver is not copied here because history rows have no such field; montaLista sets it
    // for held rows.
    ListaItem i;
    i.tipo = tipoDe(letter);
    i.codigo = h.codigo;
    i.nome = nomeComCA(h.nome, letter, h.ca);
    i.data = h.data;
    i.hora = h.hora;
    i.nResponsa = h.numeroTermo;
    i.quantidade = h.quantidade;
    i.unidade = h.unidade;
    i.recibo = h.recibo;
    i.patrimonio = h.patrimonio;
    i.descricao = descricaoDe(h.unitFound, h.descricao);
    i.vlUnitario = h.ultimoValor;
    return i;
}

// Accents removed and blanks trimmed: how company names are matched.
QString chaveEmpresa(const QString &nome) { return RemoveAcentos(nome.trimmed()).trimmed(); }

} // namespace

// Gives an employee without a company the first one by name, then returns what his row holds. A
// company already filled in is not touched, since the WHERE clause demands a blank one. The EXISTS
// condition matters when the empresa table is empty: the subquery would then yield NULL and
// overwrite the field with it.
QString EmployeeFicha::garanteEmpresa(const QString &matricula, QString *error)
{
    db::Query up(m_db);
    // The subquery reads empresa, not the row being changed: no self-reference.
    if (!up.run(QStringLiteral("UPDATE empregados SET Empresa = (SELECT e.Empresa FROM empresa e ORDER BY e.Empresa LIMIT 1) "
                               "WHERE Matricula = :m AND TRIM(COALESCE(Empresa, '')) = '' "
                               "AND EXISTS (SELECT 1 FROM empresa x)"),
                {{QStringLiteral("m"), matricula}})) {
        // No return here: a failed update still lets the stored company be read and returned, with
        // *error set beside it.
        if (error)
            *error = db::errorText(up.lastError());
    }
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Empresa FROM empregados WHERE Matricula = :m"), {{QStringLiteral("m"), matricula}})
        && q.next())
        return q.value(0).toString();
    return QString();
}

// Builds the list from one of two sources, the history or the current custody, applies the same
// kind and consumable filters to both and sorts the result. Prices beyond UnitBase are looked up
// only when the options ask for values.
Lista EmployeeFicha::montaLista(const QString &matricula, const FichaOptions &o)
{
    Lista out;
    EmployeeCustody custody(m_db);
    const bool values = o.incluirValor;
    if (o.mostrar == FichaOptions::Mostrar::Historico) {
        bool ok = true;
        const QList<HistoryRow> rows = custody.history(matricula, &ok, values);
        out.ok = ok;
        for (const HistoryRow &h : rows) {
            const ItemKind *k = itemkind::fromLetter(h.tipo);
            // A history row whose letter belongs to no kind has no label to go under and is
            // dropped, even when all kinds are chosen.
            if (!k || !kindChosen(k->letter, o.tipos))
                continue;
            if (o.semConsumiveis && h.consumivel)
                continue;
            out.itens << itemDe(h, k->letter);
        }
    } else {
        for (const ItemKind *k : {&itemkind::epis(), &itemkind::tools(), &itemkind::miscellaneous()}) {
            if (!kindChosen(k->letter, o.tipos))
                continue;
            bool ok = true;
            const QList<HeldRow> rows = custody.held(*k, matricula, &ok, values);
            // One failed kind makes the whole list not ok, and a later success does not reset it.
            // The rows of the kinds that were read are still returned.
            out.ok = out.ok && ok;
            for (const HeldRow &h : rows) {
                if (o.semConsumiveis && h.consumivel)
                    continue;
                ListaItem i = itemDe(h, k->letter);
                i.dtDevolver = h.dtDevolver;
                out.itens << i;
                // Counts the custody rows that passed the filters, not their quantities: one row
                // of 5 pieces adds 1. The history branch does not touch it.
                ++out.custodia;
            }
        }
    }
    // The kinds were read one after another, so the final order is made here: label, date, time,
    // then name with its CA suffix. The stable sort leaves rows equal in all four in the order of
    // the read, which ends with the table's counter.
    std::stable_sort(out.itens.begin(), out.itens.end(), [](const ListaItem &a, const ListaItem &b) {
        if (a.tipo != b.tipo)
            return a.tipo < b.tipo;
        if (a.data != b.data)
            return a.data < b.data;
        if (a.hora != b.hora)
            return a.hora < b.hora;
        return a.nome < b.nome;
    });
    return out;
}

// Adds up row counts in a single statement, so the tables are not read one by one. The result is a
// number of records, not of pieces, and -1 means that the count could not be read, which must not
// be taken for 0.
qint64 EmployeeFicha::itensEmPoder(const QString &matricula)
{
    // Custody of the three kinds (saidainsumos holds the pending miscellaneous rows
    // too) and the tool and EPI deliveries still awaiting their term.
    QStringList parts;
    for (const ItemKind *k : itemkind::all())
        parts << QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE Matricula = :m)").arg(k->custodyTable);
    for (const ItemKind *k : itemkind::all()) {
        const ItemKindDelivery &d = itemkind::delivery(*k);
        // Where pending rows live in the custody table itself they are already counted above;
        // adding the table again would turn 4 rows into 8.
        if (d.pendingTable != k->custodyTable)
            parts << QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE Matricula = :m)").arg(d.pendingTable);
    }
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT ") + parts.join(QStringLiteral(" + ")), {{QStringLiteral("m"), matricula}})
        || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

// A vale is pending while datapagto is NULL. Tipo selects the catalogue that supplies the name,
// and a vale whose item is no longer there is still listed, with an empty name.
QList<ValePendente> EmployeeFicha::valesPendentes(const QString &matricula, bool *ok)
{
    QList<ValePendente> out;
    db::Query q(m_db);
    const bool read = q.run(QStringLiteral(
        "SELECT v.Data, v.Hora, v.Item, v.Tipo, "
        "CASE v.Tipo WHEN 'F' THEN f.Nome WHEN 'E' THEN e.Nome WHEN 'I' THEN i.Nome END, "
        "v.NumeroDevol, v.Vale, v.ValorVale "
        "FROM vales v "
        "LEFT JOIN itens f ON v.Tipo = 'F' AND f.Codigo = v.Item "
        "LEFT JOIN epi e ON v.Tipo = 'E' AND e.Codigo = v.Item "
        "LEFT JOIN insumos i ON v.Tipo = 'I' AND i.Codigo = v.Item "
        "WHERE v.Matricula = :matr AND v.datapagto IS NULL ORDER BY v.Data, v.Hora, v.Contador"),
        {{QStringLiteral("matr"), matricula}});
    if (ok)
        *ok = read;
    if (!read)
        return out;
    while (q.next()) {
        ValePendente v;
        v.data = q.value(0).toDate();
        v.hora = q.value(1).toTime();
        v.item = q.value(2).toString();
        v.tipo = q.value(3).toString();
        v.nome = q.value(4).toString();
        v.numeroDevol = q.value(5).toInt();
        v.vale = q.value(6).toDouble();
        v.valorVale = q.value(7).toDouble();
        out << v;
    }
    return out;
}

// encontrado becomes true only once a row was read, so an unknown number and a failed query both
// return the default record. The LEFT JOIN keeps an employee whose Cargo is not in cargos; his cbo
// is then empty.
DadosEmpregado EmployeeFicha::empregado(const QString &matricula)
{
    DadosEmpregado e;
    db::Query q(m_db);
    if (!q.run(QStringLiteral(
                   "SELECT x.Matricula, x.Nome, x.CPF, x.Setor, x.Turma, x.Supervisores, x.Encarregado, x.Cargo, "
                   "c.CBO, x.Contrato, x.Empresa, x.Dt_Admissao, x.Dt_Demissao, x.Foto, x.NCalca, x.NCamisa, x.NBota, "
                   "x.GuardaPO, x.Macacao, x.Altura, x.Peso, x.Acuidade, x.Observacao, x.RG, x.ExpRG, x.PIS, "
                   "x.EstadoCivil, x.Escolaridade, x.Historico, x.DtEmitRG "
                   "FROM empregados x LEFT JOIN cargos c ON c.CARGO = x.Cargo WHERE x.Matricula = :m"),
               {{QStringLiteral("m"), matricula}})
        || !q.next())
        return e;
    e.encontrado = true;
    // A running index over the SELECT: every read moves it by one, so the assignments below must
    // follow the column order exactly. A column added in the middle needs its read at the same
    // place, or every later field takes its neighbour's value.
    int i = 0;
    auto s = [&] { return q.value(i++).toString(); };
    e.matricula = s();
    e.nome = s();
    e.cpf = s();
    e.setor = s();
    e.turma = s();
    e.supervisores = s();
    e.encarregado = s();
    e.cargo = s();
    e.cbo = s();
    e.contrato = s();
    e.empresa = s();
    e.admissao = q.value(i++).toDate();
    e.demissao = q.value(i++).toDate();
    e.foto = q.value(i++).toByteArray();
    e.nCalca = s();
    e.nCamisa = s();
    e.nBota = s();
    e.guardaPO = s();
    e.macacao = s();
    e.altura = q.value(i++).toDouble();
    e.peso = q.value(i++).toDouble();
    // Stored as a letter: "S", in either case and with blanks around it, is true, and anything
    // else is false.
    e.oculos = s().trimmed().toUpper() == QLatin1String("S");
    e.observacao = s();
    e.rg = s();
    e.expRG = s();
    e.pis = s();
    e.estadoCivil = s();
    e.escolaridade = s();
    e.historico = s();
    e.dtEmitRG = q.value(i++).toDate();
    return e;
}

// Empty both when there is no row or text and when the read fails.
QString EmployeeFicha::termoNC()
{
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT termoNC FROM numeros ORDER BY registro LIMIT 1")) && q.next())
        return q.value(0).toString();
    return QString();
}

bool EmployeeFicha::gravaTermoNC(const QString &texto, QString *error)
{
    // This column alone: the counters of the row belong to whoever takes them.
    db::Query q(m_db);
    // The same ORDER BY and LIMIT as in termoNC, so the row written is the row read back. If the
    // table has no row, nothing is stored and the result is still true.
    if (q.run(QStringLiteral("UPDATE numeros SET termoNC = :t ORDER BY registro LIMIT 1"), {{QStringLiteral("t"), texto}}))
        return true;
    if (error)
        *error = db::errorText(q.lastError());
    return false;
}

// Looks up the employee's company, or the principal one when his is blank. encontrada stays false
// when no name matches or the query fails.
EmpresaAutoriza EmployeeFicha::empresaAutoriza(const QString &empresaEmpregado, const QString &principal)
{
    EmpresaAutoriza out;
    const QString wanted = chaveEmpresa(empresaEmpregado.trimmed().isEmpty() ? principal : empresaEmpregado);
    db::Query q(m_db);
    // The company list is short; the names are matched here, as the rule says.
    if (!q.run(QStringLiteral("SELECT Empresa, CNPJ, Endereco, Bairro, Cidade, UF, TermoBio, Logo, Comprimento, Largura "
                              "FROM empresa ORDER BY Empresa")))
        return out;
    while (q.next()) {
        // Both sides go through chaveEmpresa, so " Ação" in one table matches "Acao" in the other.
        if (chaveEmpresa(q.value(0).toString()) != wanted)
            continue;
        out.encontrada = true;
        out.empresa = q.value(0).toString();
        out.cnpj = q.value(1).toString();
        out.endereco = q.value(2).toString();
        out.bairro = q.value(3).toString();
        out.cidade = q.value(4).toString();
        out.uf = q.value(5).toString();
        out.termoBio = q.value(6).toString();
        out.logo = q.value(7).toByteArray();
        out.comprimento = q.value(8).toInt();
        out.largura = q.value(9).toInt();
        // If two names reduce to the same key, the first in the query's name order is used.
        break;
    }
    return out;
}

// Two independent halves, one per count. With 3 items and no vales the text is "EXISTEM 3 ITEM(NS)
// EM PODER DO EMPREGADO. NENHUM VALE PENDENTE PARA O EMPREGADO".
QString EmployeeFicha::textoNadaConsta(qint64 itens, int vales)
{
    QString t = itens == 0 ? QStringLiteral("NENHUM ITEM EM PODER DO EMPREGADO")
                           : QStringLiteral("EXISTEM ") + QString::number(itens) + QStringLiteral(" ITEM(NS) EM PODER DO EMPREGADO");
    // Both variants start with the full stop that closes the first half, which has none of its
    // own.
    t += vales == 0 ? QStringLiteral(". NENHUM VALE PENDENTE PARA O EMPREGADO")
                    : QStringLiteral(". EXISTEM ") + QString::number(vales) + QStringLiteral(" VALE(S) PENDENTE(S)");
    return t;
}

} // namespace tav::employees
