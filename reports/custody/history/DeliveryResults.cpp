/*
 * Reads the deliveries, returns and irrecoverable write-offs of one kind of item, matches them in
 * memory and lays them out as a landscape report in one of three modes: one item by employee, a
 * synthesis by item, or one item's deliveries within a period. item() comes first in the one-item
 * modes, since porItem and porPeriodo need the code, unit value and life it fills in. porItem and
 * sintese share linhas(), while porPeriodo runs its own statements. relatorio() finds the
 * builders' fields by name, so field lists, rows and column tables must agree. A failed read
 * returns false; no deliveries returns true with no rows.
 */
#include "reports/custody/history/DeliveryResults.h"

#include "data/Db.h"
#include "platform/Collation.h"
#include "data/LoanWriteOffs.h"
#include "data/module/Calculated.h"
#include "platform/Clock.h"
#include "platform/Days.h"
#include "reports/custody/core/ReportParts.h"

#include <QHash>
#include <QPainter>
#include <algorithm>
#include <map>

namespace tav::custody {
namespace {

// The return history of each kind: table, item column, quantity column.
struct Devolucoes {
    const char *tabela, *codigo, *quantidade;
};

// Chooses by the kind's letter. Any letter other than F or E falls through to the supplies table,
// so a new kind needs its own branch here.
Devolucoes devolucoes(const ItemKind &k)
{
    if (k.letter == QLatin1Char('F'))
        return {"histdev", "Ferramenta", "Quant"};
    if (k.letter == QLatin1Char('E'))
        return {"histepi", "EPI", "Quantidade"};
    return {"devolveinsumos", "Codigo", "Quantidade"};
}

// Builds the lookup key that joins the result sets in memory. Code and employee number are folded
// so that both sides of a match agree however each table wrote them; the term is compared exactly
// as its text.
QString chaveDe(const QVariant &codigo, const QVariant &matricula, const QVariant &termo = QVariant())
{
    // The 0x1f separator keeps neighbouring parts apart: without it, code 1 with number 23 and
    // code 12 with number 3 would both give "123". A key without a term still ends in a separator,
    // so build and look up with the same arguments.
    return dm::calc::fold(codigo) + QChar(0x1f) + dm::calc::fold(matricula) + QChar(0x1f) + termo.toString();
}

// A null that still carries the Double type, for a figure that does not exist, as opposed to a
// real 0.
QVariant nulo() { return QVariant(QMetaType(QMetaType::Double)); }

// Share of a in b as a percentage: 3 lost out of 12 delivered gives 25.
QVariant divide(double a, double b)
{
    // A delivered quantity (or a life) of 0 leaves the share empty.
    return b > 0 ? QVariant(a * 100.0 / b) : nulo();
}

// One employee's line of modes one and two.
struct Linha {
    QString codigo, matricula, nome;
    // Quantities delivered, returned and irrecoverable, summed over all the deliveries of this
    // employee and item.
    double qtE = 0, qtD = 0, qtI = 0;
    // dias adds up the days of use of every delivery group, and grupos counts those groups; they
    // only make sense together.
    int dias = 0, grupos = 0;
    // Integer division drops the fraction: 25 days over 2 groups give 12. The percentages of the
    // useful life are worked out from this truncated figure.
    int media() const { return grupos > 0 ? dias / grupos : 0; }
};

// The employees' lines of one item or of every item of the kind, in item code and
// employee-name order.
} // namespace

// Builds the three statements in the fixed order that linhas() reads them: deliveries, returns,
// write-offs. An empty code leaves out the item filters and covers every item of the kind.
QVector<MiscQuery> DeliveryResults::consultas(const ItemKind &kind, const QString &codigo)
{
    const Devolucoes dev = devolucoes(kind);
    const QVariantMap tipo{{QStringLiteral("tipo"), QString(kind.letter)}};
    QString umItem, umItemDev, umItemIrr;
    QVector<MiscQuery> q(3);
    // The returns statement gets no type bind: its table already belongs to one kind, and its text
    // has no :tipo placeholder.
    q[0].binds = q[2].binds = tipo;
    if (!codigo.isEmpty()) {
        for (MiscQuery &x : q)
            x.binds.insert(QStringLiteral("codigo"), codigo);
        umItem = QStringLiteral(" AND h.Codigo = :codigo");
        // Table and column names cannot be bound, so they go into the text from the fixed names in
        // devolucoes(); the item code itself stays a bind.
        umItemDev = QStringLiteral(" WHERE r.%1 = :codigo").arg(QLatin1String(dev.codigo));
        umItemIrr = QStringLiteral(" AND i.Codigo = :codigo");
    }
    // Quantity is part of the grouping: rows of 1, 1 and 3 on the same day and term come back as
    // two groups, 2 and 3, and linhas() counts a span of use for each. The order by code, name and
    // number keeps an employee's rows together, which linhas() relies on to start a new line.
    q[0].sql = QStringLiteral("SELECT h.Codigo, h.Matricula, e.Nome, h.NumeroTermo, SUM(h.Quantidade) AS Qt, h.Data "
                              "FROM historicoenvios h JOIN empregados e ON e.Matricula = h.Matricula WHERE h.Tipo = :tipo%1 "
                              "GROUP BY h.Codigo, h.Matricula, e.Nome, h.NumeroTermo, h.Quantidade, h.Data "
                              "ORDER BY h.Codigo, e.Nome, h.Matricula, h.Data")
                   .arg(umItem);
    // One row per item, employee and term. Both dates are needed: the last one decides whether the
    // return counts for a delivery, and the first one ends the span.
    q[1].sql = QStringLiteral("SELECT r.%1 AS Codigo, r.Matricula, r.NumeroResp, SUM(r.%2) AS Qt, MIN(r.Data) AS Primeira, "
                              "MAX(r.Data) AS Ultima FROM %3 r%4 GROUP BY r.%1, r.Matricula, r.NumeroResp")
                   .arg(QLatin1String(dev.codigo), QLatin1String(dev.quantidade), QLatin1String(dev.tabela), umItemDev);
    // The sums carry no term or date, so in these modes a write-off belongs to the employee and
    // item as a whole, not to one delivery.
    q[2].sql = QStringLiteral("SELECT i.Codigo, i.Matricula, SUM(i.Quantidade) AS Qt FROM irrecuperavel i WHERE i.Tipo = :tipo%1 "
                              "AND %2 GROUP BY i.Codigo, i.Matricula")
                   .arg(umItemIrr, loanwriteoffs::isEmployeeWriteOff(QStringLiteral("i")));
    return q;
}

namespace {

// Appends one line per item and employee to out, which should come in empty. Returns false only
// when a read fails; with no deliveries it returns true and leaves out as it was.
bool linhas(reporting::ReportBuild &b, const ItemKind &kind, const QString &codigo, QVector<Linha> *out)
{
    const QVector<MiscQuery> q = DeliveryResults::consultas(kind, codigo);
    reporting::Linhas entregas, retornos, perdas;
    if (!b.le(q[0].sql, q[0].binds, &entregas))
        return false;
    // Without deliveries there is nothing to match, so the other two statements are not run.
    if (entregas.isEmpty())
        return true;
    if (!b.le(q[1].sql, q[1].binds, &retornos) || !b.le(q[2].sql, q[2].binds, &perdas))
        return false;

    struct Retorno {
        double qt;
        QDate primeira, ultima;
    };
    QHash<QString, Retorno> porTermo;
    for (const report::Values &v : retornos.linhas)
        if (!v.at(2).isNull())
            porTermo.insert(chaveDe(v.at(0), v.at(1), v.at(2)), {v.at(3).toDouble(), v.at(4).toDate(), v.at(5).toDate()});
    QHash<QString, double> irrecuperavel;
    for (const report::Values &v : perdas.linhas)
        irrecuperavel.insert(chaveDe(v.at(0), v.at(1)), v.at(2).toDouble());

    // Taken once, so that every open delivery is counted up to the same day even if the run
    // crosses midnight.
    const QDate hoje = tav::today();
    QString atual;
    for (const report::Values &g : entregas.linhas) {
        const QString k = chaveDe(g.at(0), g.at(1));
        // A change of key starts a new line, which works because the rows arrive grouped by item
        // and employee. The test for an empty list guarantees that last() below has an element.
        if (k != atual || out->isEmpty()) {
            atual = k;
            Linha l;
            l.codigo = g.at(0).toString();
            l.matricula = g.at(1).toString();
            l.nome = g.at(2).toString();
            // Set once when the line is created, not once per delivery: the sum already covers the
            // employee and item, and adding it for each group would multiply it. No write-off
            // gives 0.
            l.qtI = irrecuperavel.value(k);
            out->push_back(l);
        }
        Linha &l = out->last();
        const QDate entrega = g.at(5).toDate();
        l.qtE += g.at(4).toDouble();
        ++l.grupos;
        // A delivery with no term, or whose term has no return, counts as still in use today.
        QDate fim = hoje;
        if (!g.at(3).isNull()) {
            const auto r = porTermo.constFind(chaveDe(g.at(0), g.at(1), g.at(3)));
            if (r != porTermo.cend()) {
                l.qtD += r->qt;
                // Ends on the first return, unless every return is dated before the delivery.
                if (!(r->ultima < entrega))
                    fim = r->primeira;
            }
        }
        l.dias += DiasEntre(fim, entrega);
    }
    return true;
}

const QStringList &camposResultado()
{
    // The order is the contract with porItem(), which pushes its values by position. Add or move a
    // field in both places.
    static const QStringList c{"Codigo",          "Matricula",       "Nome",        "QtEntregue", "VlEntregue", "QtDevolvida",
                               "Vldevolvida",     "QtIrrecuperavel", "VlIrrecuperavel", "MediaEntreg", "MVida", "PercPerda"};
    return c;
}
const QStringList &camposGeral()
{
    // Same order as the values pushed by sintese(). MediaUso holds a sum of employee means and
    // Divisor the number of employees, so a reader has to divide one by the other.
    static const QStringList c{"Codigo", "Nome",   "VidaUtil", "Valor",    "QtdadeE",  "ValorE",    "QtdadeD",
                               "ValorD", "QtdadeI", "ValorI",  "MediaUso", "MediaVU", "PercPerda", "Divisor"};
    return c;
}
const QStringList &camposPeriodo()
{
    // Same order as the values pushed by porPeriodo(). NumeroTermo goes with the data but has no
    // printed column.
    static const QStringList c{"Codigo",      "Matricula",       "Nome",            "DataEntrega", "QtEntregue",
                               "VlEntregue",  "DataDevolve",     "QtIrrecuperavel", "VlIrrecuperavel",
                               "MediaEntreg", "MVida",           "PercPerda",       "NumeroTermo"};
    return c;
}

} // namespace

// Looks the item up in the kind's catalogue. An unknown code is not an error: it returns true with
// found false and out untouched, so check both before using out.
bool DeliveryResults::item(QSqlDatabase db, const ItemKind &kind, const QString &codigo, ItemResultado *out, bool *found,
                           QSqlError *error)
{
    *found = false;
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT Codigo, Nome, %1 FROM %2 WHERE Codigo = :codigo").arg(kind.lifeColumn, kind.catalogue),
               {{QStringLiteral("codigo"), codigo}})) {
        if (error)
            *error = q.lastError();
        return false;
    }
    if (!q.next())
        return true;
    *found = true;
    out->codigo = q.value(0).toString();
    out->nome = q.value(1).toString();
    out->vidaUtil = q.value(2).toInt();
    out->valor = dm::calc::ultimoValor(db, kind.letter.toLatin1(), out->codigo);
    return true;
}

// A row set with the field names of the mode and no rows. The builders start from it, so even an
// empty result carries its fields.
reporting::Linhas DeliveryResults::vazia(Modo m)
{
    reporting::Linhas l;
    l.campos = m == UmItem ? camposResultado() : m == Sintese ? camposGeral() : camposPeriodo();
    return l;
}

bool DeliveryResults::porItem(reporting::ReportBuild &b, const ItemKind &kind, const ItemResultado &item, reporting::Linhas *out)
{
    *out = vazia(UmItem);
    QVector<Linha> ls;
    if (!linhas(b, kind, item.codigo, &ls))
        return false;
    for (const Linha &l : ls) {
        const int media = l.media();
        // Quantities are valued at the item's one unit value, whatever the delivery date. The
        // share of the life is the mean days over the useful life: 12 days of 30 give 40. A life
        // of 0 leaves it empty.
        out->linhas.push_back({l.codigo, l.matricula, l.nome, l.qtE, l.qtE * item.valor, l.qtD, l.qtD * item.valor, l.qtI,
                               l.qtI * item.valor, media, item.vidaUtil > 0 ? QVariant(media * 100.0 / item.vidaUtil) : nulo(),
                               divide(l.qtI, l.qtE)});
    }
    return true;
}

bool DeliveryResults::sintese(reporting::ReportBuild &b, const ItemKind &kind, reporting::Linhas *out)
{
    *out = vazia(Sintese);
    QVector<Linha> ls;
    // The empty code asks for every item of the kind.
    if (!linhas(b, kind, QString(), &ls))
        return false;
    if (ls.isEmpty())
        return true;
    reporting::Linhas catalogo;
    if (!b.le(QStringLiteral("SELECT Codigo, Nome, %1 FROM %2").arg(kind.lifeColumn, kind.catalogue), {}, &catalogo))
        return false;
    QSqlError e;
    // Reads the values of all items in one go instead of one query per item. The error comes back
    // through e, hence the explicit check.
    const QHash<QString, double> valores = dm::calc::ultimoValor(b.db(), kind.letter.toLatin1(), &e);
    if (e.isValid())
        return b.falha(e);
    // Folded code to catalogue row, so that a delivery finds its item even when the two tables
    // write the code differently.
    QHash<QString, int> itens;
    for (int i = 0; i < catalogo.size(); ++i)
        itens.insert(dm::calc::fold(catalogo.linhas.at(i).at(0)), i);
    struct Geral {
        QString codigo, nome;
        int vida = 0;
        double valor = 0, qtE = 0, qtD = 0, qtI = 0, mediaUso = 0, divisor = 0;
    };
    QHash<QString, Geral> gerais;
    for (const Linha &l : ls) {
        const QString k = dm::calc::fold(l.codigo);
        const auto it = itens.constFind(k);
        if (it == itens.cend())
            continue; // delivered, but no longer in the catalogue
        Geral &g = gerais[k];
        // An empty code marks an entry that operator[] has just created, so the catalogue data is
        // copied only once per item.
        if (g.codigo.isEmpty()) {
            const report::Values &c = catalogo.linhas.at(*it);
            g.codigo = c.at(0).toString();
            g.nome = c.at(1).toString();
            g.vida = c.at(2).toInt();
            g.valor = valores.value(k);
        }
        g.qtE += l.qtE;
        g.qtD += l.qtD;
        g.qtI += l.qtI;
        // Adds up the employees' means without dividing. Two employees with means of 10 and 20
        // days give mediaUso 30 and divisor 2, and the report prints 15.
        g.mediaUso += l.media();
        g.divisor += 1;
    }
    // A hash has no useful order, so the items are sorted by name under the program's collation,
    // with the code settling equal names to keep the output stable.
    QVector<Geral> lista(gerais.cbegin(), gerais.cend());
    std::sort(lista.begin(), lista.end(), [](const Geral &a, const Geral &b) {
        const int c = tav::collate(a.nome, b.nome);
        return c != 0 ? c < 0 : a.codigo < b.codigo;
    });
    for (const Geral &g : lista)
        out->linhas.push_back({g.codigo, g.nome, g.vida, g.valor, g.qtE, g.qtE * g.valor, g.qtD, g.qtD * g.valor, g.qtI,
                               g.qtI * g.valor, g.mediaUso, g.vida > 0 ? QVariant(g.mediaUso * 100.0 / g.vida) : nulo(),
                               divide(g.qtI, g.qtE), g.divisor});
    return true;
}

// One row per employee, date and term delivered between de and ate, both days included. A delivery
// shows a return only when a write-off is dated on the first return of its term; otherwise its
// days run up to today.
bool DeliveryResults::porPeriodo(reporting::ReportBuild &b, const ItemKind &kind, const ItemResultado &item, const QDate &de,
                                 const QDate &ate, reporting::Linhas *out)
{
    *out = vazia(Periodo);
    const Devolucoes dev = devolucoes(kind);
    const QVariantMap binds{{QStringLiteral("tipo"), QString(kind.letter)}, {QStringLiteral("codigo"), item.codigo},
                            {QStringLiteral("de"), de}, {QStringLiteral("ate"), ate}};
    reporting::Linhas entregas, retornos, perdas;
    if (!b.le(QStringLiteral("SELECT h.Matricula, e.Nome, h.Data, h.NumeroTermo, SUM(h.Quantidade) AS Qt FROM historicoenvios h "
                             "JOIN empregados e ON e.Matricula = h.Matricula WHERE h.Codigo = :codigo AND h.Tipo = :tipo "
                             "AND h.Data >= :de AND h.Data <= :ate GROUP BY h.Matricula, e.Nome, h.Data, h.NumeroTermo "
                             "ORDER BY e.Nome, h.Data, h.Matricula, h.NumeroTermo"),
              binds, &entregas))
        return false;
    if (entregas.isEmpty())
        return true;
    // Not limited to the period, since something delivered within it may come back later.
    if (!b.le(QStringLiteral("SELECT r.Matricula, r.NumeroResp, MIN(r.Data) FROM %1 r WHERE r.%2 = :codigo "
                             "GROUP BY r.Matricula, r.NumeroResp")
                  .arg(QLatin1String(dev.tabela), QLatin1String(dev.codigo)),
              {{QStringLiteral("codigo"), item.codigo}}, &retornos))
        return false;
    if (!b.le(QStringLiteral("SELECT i.Matricula, i.Data, i.Quantidade, SUM(i.Quantidade) FROM irrecuperavel i "
                             "WHERE i.Codigo = :codigo AND i.Tipo = :tipo AND %1 GROUP BY i.Matricula, i.Data, i.Quantidade "
                             "ORDER BY i.Matricula, i.Data, i.Quantidade")
                  .arg(loanwriteoffs::isEmployeeWriteOff(QStringLiteral("i"))),
              {{QStringLiteral("tipo"), QString(kind.letter)}, {QStringLiteral("codigo"), item.codigo}}, &perdas))
        return false;
    QHash<QString, QDate> primeiro; // matrícula + term: the first return's date
    for (const report::Values &v : retornos.linhas)
        if (!v.at(1).isNull())
            primeiro.insert(chaveDe(QVariant(), v.at(0), v.at(1)), v.at(2).toDate());
    QHash<QString, double> baixa; // matrícula + date: the first group's summed quantity
    for (const report::Values &v : perdas.linhas) {
        // The date takes the place of the term in the key. It is converted to a QDate here because
        // the lookup below passes a QDate too, and the two texts must match.
        const QString k = chaveDe(QVariant(), v.at(0), v.at(1).toDate());
        // Groups come in rising quantity and the first one stays: on one date, two rows of 1 and
        // one row of 3 give groups of 2 and 3, and 2 is kept.
        if (!baixa.contains(k))
            baixa.insert(k, v.at(3).toDouble());
    }
    const QDate hoje = tav::today();
    for (const report::Values &g : entregas.linhas) {
        const QDate entrega = g.at(2).toDate();
        const double qt = g.at(4).toDouble();
        QVariant devolve(QMetaType(QMetaType::QDate));
        double qtI = 0;
        bool temBaixa = false;
        if (!g.at(3).isNull()) {
            const auto r = primeiro.constFind(chaveDe(QVariant(), g.at(0), g.at(3)));
            if (r != primeiro.cend()) {
                // The second lookup uses the date found by the first: term to first return, then
                // that date to its write-off. Both have to succeed.
                const auto x = baixa.constFind(chaveDe(QVariant(), g.at(0), *r));
                if (x != baixa.cend()) {
                    devolve = *r;
                    qtI = *x;
                    temBaixa = true;
                }
            }
        }
        const QDate fim = temBaixa ? devolve.toDate() : hoje;
        // Both end days count: delivered on the 1st and written off on the 10th is 9 + 1 = 10
        // days, and the same day gives 1.
        const int media = int(entrega.daysTo(fim)) + 1;
        out->linhas.push_back({item.codigo, g.at(0), g.at(1), entrega, qt, qt * item.valor, devolve,
                               temBaixa ? QVariant(qtI) : nulo(), temBaixa ? QVariant(qtI * item.valor) : nulo(), media,
                               item.vidaUtil > 0 ? QVariant(media * 100.0 / item.vidaUtil) : nulo(), divide(qtI, qt), g.at(3)});
    }
    return true;
}

// ---- printing ------------------------------------------------------------------

namespace {

// One printed column; widths are in millimetres. The order in a table is the order on paper.
struct Coluna {
    const char *grupo;  // heading over two columns, on the first line; nullptr: none
    const char *titulo;
    const char *campo;  // nullptr: computed
    double largura;
    report::Format formato;
    report::Align alinha;
};

// The overall loss under "% PERDA": "0.00%" until its condition holds.
report::Band perdaGeral(double x, double w, const QString &texto)
{
    report::Band b;
    b.heightMm = 5;
    // Captures by value because the band is painted after relatorio() has returned. The painter is
    // saved and restored so that the bold font does not carry over to whatever is drawn next.
    b.paint = [x, w, texto](const report::BandContext &c) {
        QPainter *p = c.painter;
        p->save();
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(7.5);
        f.setBold(true);
        p->setFont(f);
        p->drawText(c.mm(x, 0, w, 4), Qt::AlignRight | Qt::AlignVCenter, texto);
        p->restore();
    };
    return b;
}

QString percentual(double v) { return QString::number(v, 'f', 2) + QLatin1Char('%'); }

} // namespace

// The one-item and period modes share one key, number and title; only the synthesis has its own.
// relatorio() still gives the period layout a separate name.
reporting::ReportKey DeliveryResults::chave(Modo m)
{
    reporting::ReportKey k;
    k.criaRegistro = true;
    if (m == Sintese) {
        k.numero = 151;
        k.nome = QStringLiteral("RelatoG");
        k.codigoFixo = QStringLiteral("REL-0158");
        k.tituloPadrao = QStringLiteral("RELAÇÃO SINTÉTICA DE RESULTADOS DE ENTREGAS X IRRECUPERÁVEIS");
    } else {
        k.numero = 150;
        k.nome = QStringLiteral("Relato");
        k.codigoFixo = QStringLiteral("REL-0157");
        k.tituloPadrao = QStringLiteral("RELAÇÃO RESULTADOS DE ENTREGAS X IRRECUPERÁVEIS");
    }
    return k;
}

// Lays out rows, which must come from the builder of the same mode m: columns, sums and averages
// all look up that mode's field names.
report::Report DeliveryResults::relatorio(Modo m, const reporting::Linhas &rows, const QStringList &cabecalho)
{
    using report::Align;
    using report::Format;
    const QString nome = m == UmItem ? QStringLiteral("Relato") : m == Sintese ? QStringLiteral("RelatoG")
                                                                              : QStringLiteral("RelatoP");
    report::Report r = relatorioDe(nome, QPageLayout::Landscape, cabecalho);
    // With the 1.5 mm gaps this table takes 273 mm, the synthesis 274.5 mm and the period 267 mm.
    // Check the sum against the landscape page before widening or adding a column.
    static const Coluna kRelato[] = {
        {nullptr, "MATRÍCULA", "Matricula", 18, Format::Text, Align::Left},
        {nullptr, "NOME", "Nome", 62, Format::Text, Align::Left},
        {"ENTREGAS", "QTDADE", "QtEntregue", 18, Format::Money, Align::Right},
        {nullptr, "VALOR", "VlEntregue", 22, Format::Money, Align::Right},
        {"DEVOLUÇÕES", "QTDADE", "QtDevolvida", 18, Format::Money, Align::Right},
        {nullptr, "VALOR", "Vldevolvida", 22, Format::Money, Align::Right},
        {nullptr, "(DIAS USO)", "MediaEntreg", 18, Format::Thousands0, Align::Right},
        {"IRRECUPERÁVEIS", "QTDADE", "QtIrrecuperavel", 18, Format::Money, Align::Right},
        {nullptr, "VALOR", "VlIrrecuperavel", 22, Format::Money, Align::Right},
        {nullptr, "% MÉD (VU)", "MVida", 20, Format::Percent2, Align::Right},
        {nullptr, "% PERDA", "PercPerda", 20, Format::Percent2, Align::Right},
    };
    static const Coluna kGeral[] = {
        {nullptr, "CÓDIGO", "Codigo", 16, Format::Text, Align::Left},
        {nullptr, "NOME", "Nome", 52, Format::Text, Align::Left},
        {nullptr, "VIDA ÚTIL", "VidaUtil", 13, Format::Thousands0, Align::Right},
        {nullptr, "VL UNIT", "Valor", 16, Format::Money, Align::Right},
        {nullptr, "REG", "Divisor", 9, Format::Thousands0, Align::Right},
        {"ENTREGAS", "QTDADE", "QtdadeE", 15, Format::Money, Align::Right},
        {nullptr, "VALOR", "ValorE", 19, Format::Money, Align::Right},
        {"DEVOLUÇÕES", "QTDADE", "QtdadeD", 15, Format::Money, Align::Right},
        {nullptr, "VALOR", "ValorD", 19, Format::Money, Align::Right},
        {nullptr, "DIAS USO", nullptr, 13, Format::Thousands0, Align::Right},
        {"IRRECUPERÁVEIS", "QTDADE", "QtdadeI", 15, Format::Money, Align::Right},
        {nullptr, "VALOR", "ValorI", 19, Format::Money, Align::Right},
        {nullptr, "% MÉD (VU)", nullptr, 17, Format::Text, Align::Right},
        {nullptr, "% PERDA", "PercPerda", 17, Format::Percent2, Align::Right},
    };
    static const Coluna kPeriodo[] = {
        {nullptr, "MATRÍCULA", "Matricula", 18, Format::Text, Align::Left},
        {nullptr, "NOME", "Nome", 62, Format::Text, Align::Left},
        {nullptr, "DATA ENTR", "DataEntrega", 18, Format::Date, Align::Left},
        {"ENTREGAS", "QTDADE", "QtEntregue", 18, Format::Money, Align::Right},
        {nullptr, "VALOR", "VlEntregue", 22, Format::Money, Align::Right},
        {nullptr, "DATA DEVOL", "DataDevolve", 18, Format::Date, Align::Left},
        {"IRRECUPERÁVEIS", "QTDADE", "QtIrrecuperavel", 18, Format::Money, Align::Right},
        {nullptr, "VALOR", "VlIrrecuperavel", 22, Format::Money, Align::Right},
        {nullptr, "DIAS USO", "MediaEntreg", 16, Format::Thousands0, Align::Right},
        {nullptr, "% MÉD (VU)", "MVida", 20, Format::Percent2, Align::Right},
        {nullptr, "% PERDA", "PercPerda", 20, Format::Percent2, Align::Right},
    };
    const Coluna *cols = m == UmItem ? kRelato : m == Sintese ? kGeral : kPeriodo;
    // The same choice as for cols just above; the two must change together or the loop runs past
    // its table.
    const int n = m == UmItem ? int(std::size(kRelato)) : m == Sintese ? int(std::size(kGeral)) : int(std::size(kPeriodo));

    report::Section &s = r.addSection(rows.fonte());
    // Days of use of a synthesis line: the employees' mean.
    auto diasUso = [](const report::Record &rec) {
        // With means adding up to 30 and a Divisor of 2 this gives 15. A Divisor of 0 returns the
        // sum as it is instead of dividing.
        const double d = rec.value(QStringLiteral("Divisor")).toDouble(), u = rec.value(QStringLiteral("MediaUso")).toDouble();
        return d > 0 ? u / d : u;
    };
    std::map<QString, std::pair<double, double>> pos; // field -> x, width
    double x = 0;
    for (int i = 0; i < n; ++i) {
        const Coluna &c = cols[i];
        if (c.grupo)
            s.column(QString::fromUtf8(c.grupo), x, c.largura * 2 + 1.5, Align::Center, 0);
        s.column(QString::fromUtf8(c.titulo), x, c.largura, c.alinha, 1);
        report::Cell cell;
        cell.xMm = x;
        cell.widthMm = c.largura;
        cell.align = c.alinha;
        cell.format = c.formato;
        cell.csvName = QString::fromUtf8(c.titulo);
        if (c.campo) {
            cell.field = QString::fromLatin1(c.campo);
            // Remembered so that the totals line up under their columns. Computed columns have no
            // field and get no entry.
            pos[cell.field] = {x, c.largura};
        } else if (QByteArray(c.titulo) == "DIAS USO") {
            cell.value = [diasUso](const report::Record &rec) { return QVariant(diasUso(rec)); };
        } else {
            cell.value = [diasUso](const report::Record &rec) {
                // A mean of 15 days against a life of 30 prints "50.00%". A life below 1 prints
                // "0.00%" rather than dividing by it.
                const int vida = rec.value(QStringLiteral("VidaUtil")).toInt();
                return QVariant(vida < 1 ? QStringLiteral("0.00%") : percentual(diasUso(rec) * 100.0 / vida));
            };
        }
        s.add(cell);
        x += c.largura + 1.5;
    }

    const int linhas = rows.size();
    double somaE = 0, somaI = 0;
    for (int i = 0; i < linhas; ++i) {
        // Added up here as well as in the totals because the overall loss needs both sums before
        // anything is printed.
        somaE += rows.valor(i, m == Sintese ? QStringLiteral("QtdadeE") : QStringLiteral("QtEntregue")).toDouble();
        somaI += rows.valor(i, m == Sintese ? QStringLiteral("QtdadeI") : QStringLiteral("QtIrrecuperavel")).toDouble();
    }
    const QStringList somas = m == UmItem ? QStringList{"QtEntregue", "VlEntregue", "QtDevolvida", "Vldevolvida",
                                                        "QtIrrecuperavel", "VlIrrecuperavel"}
                              : m == Sintese ? QStringList{"QtdadeE", "ValorE", "QtdadeD", "ValorD", "QtdadeI", "ValorI"}
                                             : QStringList{"QtEntregue", "VlEntregue", "QtIrrecuperavel", "VlIrrecuperavel"};
    const QString rotulo = m == Sintese ? QStringLiteral("Totais ..............") : QStringLiteral("Totais e médias..............");
    bool primeiro = true;
    // Each name must be a field of the chosen column table: pos[] would create a missing one at
    // position 0 with width 0.
    for (const QString &f : somas) {
        report::Total t;
        t.field = f;
        t.xMm = pos[f].first;
        t.widthMm = pos[f].second;
        t.format = Format::Money;
        // Only the first sum carries the label, so it is printed once for the whole line.
        if (primeiro) {
            t.label = rotulo;
            t.labelXMm = 0;
            t.labelWidthMm = 60;
            primeiro = false;
        }
        s.totals.push_back(t);
    }
    if (m != Sintese) {
        // The averages of the days of use and of the share of the life.
        for (const char *f : {"MediaEntreg", "MVida"}) {
            const QString campo = QString::fromLatin1(f);
            // Counts the rows that have a figure, so empty ones do not pull the average down: 40,
            // empty and 60 average 50, not 33.33. With none at all the average is skipped, which
            // also avoids a division by zero.
            int comValor = 0;
            for (int i = 0; i < linhas; ++i)
                comValor += !rows.valor(i, campo).isNull();
            if (comValor == 0)
                continue;
            report::Total t;
            // Divides the field's value in the record by the count, so it expects the record to
            // hold the column's sum.
            t.value = [campo, comValor](const report::Record &rec) {
                const QVariant v = rec.value(campo);
                return QVariant(v.isNull() ? 0.0 : v.toDouble() / comValor);
            };
            t.xMm = pos[campo].first;
            t.widthMm = pos[campo].second;
            t.format = campo == QLatin1String("MVida") ? Format::Percent2 : Format::Thousands0;
            s.totals.push_back(t);
        }
        // The number of rows, labelled from 18 mm and printed from 40 mm. That overlaps the
        // totals' label, which runs from 0 to 60 mm, hence the separate line.
        report::Total c;
        c.op = report::Total::Count;
        c.xMm = 40;
        c.widthMm = 20;
        c.align = Align::Left;
        c.format = Format::Thousands0;
        c.label = QStringLiteral("Registros:");
        c.labelXMm = 18;
        c.labelWidthMm = 20;
        c.line = 1;
        s.totals.push_back(c);
    }
    // Relato and RelatoG by the delivered sum, RelatoP by the irrecoverable sum.
    QString perda = QStringLiteral("0.00%");
    // For example, 15 irrecoverable out of 200 delivered give "7.50%". This is the share of the
    // summed quantities, not the mean of the lines' percentages.
    if ((m == Periodo ? somaI : somaE) > 0)
        perda = percentual(somaI * 100.0 / somaE);
    r.summaryBands.push_back(perdaGeral(pos[QStringLiteral("PercPerda")].first, pos[QStringLiteral("PercPerda")].second, perda));
    return r;
}

// Pairs each field with its caption. The names repeat the field list of the same mode, so a field
// added there has to be added here as well.
QVector<reporting::CampoDataset> DeliveryResults::campos(Modo m)
{
    if (m == UmItem)
        return {{"Codigo", "Código"},           {"Matricula", "Matrícula"},     {"Nome", ""},
                {"QtEntregue", "Qt Entregas"},  {"VlEntregue", "Vl Entregas"},  {"QtDevolvida", "Qt Devolvidas"},
                {"Vldevolvida", "Vl Devolvidas"}, {"QtIrrecuperavel", "Qt Irrecuperavel"},
                {"VlIrrecuperavel", "Vl Irrecuperavel"}, {"MediaEntreg", "Média (dias uso)"}, {"MVida", "Média - VU"},
                {"PercPerda", "Perct Perda"}};
    if (m == Sintese)
        return {{"Codigo", "Código"},        {"Nome", ""},                     {"VidaUtil", "Vida Útil"},
                {"Valor", "Valor Unitário"}, {"QtdadeE", "Qt Entregue"},       {"ValorE", "Vl Entregas"},
                {"QtdadeD", "Qt Devolvida"}, {"ValorD", "Vl Devolvidas"},      {"QtdadeI", "Qt Irrecuperrável"},
                {"ValorI", "Vl Irrecuperável"}, {"MediaUso", "Média (dias de uso)"}, {"MediaVU", "Média - VU"},
                {"PercPerda", "Perc Perda"}, {"Divisor", "Registros"}};
    return {{"Codigo", "Código"},          {"Matricula", "Matrícula"},   {"Nome", ""},
            {"DataEntrega", ""},           {"QtEntregue", "Qt Entregas"}, {"VlEntregue", "Vl Entregas"},
            {"DataDevolve", ""},           {"QtIrrecuperavel", "Qt Irrecuperavel"}, {"VlIrrecuperavel", "Vl Irrecuperavel"},
            {"MediaEntreg", "Média (dias uso)"}, {"MVida", "Média - VU"}, {"PercPerda", "Perct Perda"},
            {"NumeroTermo", ""}};
}

// Each mode has its own table name, the period included, unlike chave(), where it shares the
// one-item key.
QString DeliveryResults::nomeTabela(Modo m)
{
    return m == UmItem ? QStringLiteral("TblResultado") : m == Sintese ? QStringLiteral("TblGeral")
                                                                        : QStringLiteral("TblResultadoP");
}

} // namespace tav::custody
