/*
 * Reads one employee's EPI deliveries and returns, pairs them in memory and lays the result out as
 * a landscape report with signatures. carrega runs both queries and hands the rows to casa, which
 * fills the return fields of the deliveries in place and relies on the order the first query gave
 * them. relatorio runs no query itself: it prints the rows, period text, footer and current date
 * its caller puts in Dados. The footer is loaded and stored apart from the rows, by rodape and
 * gravaRodape.
 */
#include "reports/custody/core/EpiHistory.h"

#include "data/Db.h"
#include "data/module/Calculated.h"
#include "platform/Days.h"
#include "reports/custody/core/ReportParts.h"

#include <QSet>
#include <QVariant>
#include <algorithm>

namespace tav::custody {
namespace {

// Null and 0 both count as no term, and so does text that is not a number, because toLongLong
// gives 0 for it.
bool temTermo(const QVariant &v)
{
    return !v.isNull() && v.toLongLong() != 0;
}

// An invalid date becomes a null value, so the report gets an empty cell and not a QVariant
// holding an invalid QDate.
QVariant data(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

} // namespace

// Three cases: no delivery date gives 0, an open delivery counts up to today, a closed one up to
// its return. Delivered on the 10th and returned on the 15th gives 5; returned on the 7th it gives
// -3, the sign being set by the last line.
int EpiDelivery::tempo(const QDate &today) const
{
    if (!data.isValid())
        return 0;
    if (!dtDevolve.isValid())
        return today.isValid() ? DiasEntre(today, data) : 0;
    const int d = DiasEntre(dtDevolve, data);
    return data > dtDevolve ? -d : d;
}

// Greedy matching in one pass: a delivery takes the first unused return of its key and never gives
// it back, so the order of entregas decides who gets which. Deliveries without a term, or with no
// return left, keep their return fields untouched and stay open.
void EpiHistory::casa(QVector<EpiDelivery> *entregas, const QVector<EpiReturn> &devolucoes)
{
    // Returns by EPI and term, earliest first.
    QVector<int> ordem(devolucoes.size());
    for (int i = 0; i < ordem.size(); ++i)
        ordem[i] = i;
    // Sorts positions, not rows, so that usada and devolucoes can be addressed by the same index
    // afterwards. contador settles returns of the same date and time.
    std::stable_sort(ordem.begin(), ordem.end(), [&](int a, int b) {
        const EpiReturn &x = devolucoes.at(a), &y = devolucoes.at(b);
        if (x.data != y.data)
            return x.data < y.data;
        if (x.hora != y.hora)
            return x.hora < y.hora;
        return x.contador < y.contador;
    });
    QVector<bool> usada(devolucoes.size(), false);
    // The line break keeps code and term apart: without it code "1" with term 23 and code "12"
    // with term 3 would both read "123".
    auto chave = [](const QString &codigo, const QVariant &termo) {
        return dm::calc::fold(codigo) + QChar('\n') + QString::number(termo.toLongLong());
    };
    QHash<QString, QVector<int>> porChave;
    // Filling the groups in the sorted order leaves each one earliest first, so the search below
    // can stop at its first unused entry.
    for (int i : ordem)
        if (temTermo(devolucoes.at(i).numeroResp))
            porChave[chave(devolucoes.at(i).codigo, devolucoes.at(i).numeroResp)] << i;
    for (EpiDelivery &e : *entregas) {
        if (!temTermo(e.numeroTermo))
            continue;
        // A key without returns yields an empty vector, and the delivery is then skipped as open.
        const QVector<int> cands = porChave.value(chave(e.codigo, e.numeroTermo));
        int found = -1;
        for (int i : cands)
            if (!usada[i]) {
                found = i;
                break;
            }
        if (found < 0)
            continue;
        const EpiReturn &r = devolucoes.at(found);
        e.dtDevolve = r.data;
        e.horaDevolve = r.hora;
        e.motivoDevolve = r.motivo;
        e.numeroDevol = r.numeroDevol;
        // Starts at 0 because the loop below also meets the found row itself and adds its quantity
        // there. With returns of 1 and 2 at 09:00 and one of 4 at 10:00, this delivery gets 3 and
        // the next of the same key gets 4.
        e.qtdDevolve = 0;
        // Every return row of that moment is taken with it.
        for (int i : cands)
            if (!usada[i] && devolucoes.at(i).data == r.data && devolucoes.at(i).hora == r.hora) {
                usada[i] = true;
                e.qtdDevolve += devolucoes.at(i).quantidade;
            }
    }
}

bool EpiHistory::carrega(QSqlDatabase db, const QString &matricula, const Periodo &p, QVector<EpiDelivery> *out,
                         QSqlError *error)
{
    out->clear();
    // Stays open until the function returns, so both queries see the same state and a return
    // recorded between them cannot show up in only one.
    db::ReadSnapshot snap(db);
    // The left join keeps deliveries whose EPI is no longer in the catalogue; their name is then
    // empty.
    QString sql = QStringLiteral("SELECT h.Codigo, c.Nome, h.Data, h.Hora, h.Quantidade, h.Motivo, h.CA, h.NumeroTermo, "
                                 "h.Recibo, h.VidaUtil, c.VidaUtil FROM historicoenvios h "
                                 "LEFT JOIN epi c ON c.Codigo = h.Codigo WHERE h.Matricula = :m AND h.Tipo = 'E'");
    QVariantMap binds{{QStringLiteral("m"), matricula}};
    condicaoPeriodo(&sql, &binds, QStringLiteral("h.Data"), !p.todo, p.de, p.ate);
    // casa hands out returns in this order, so changing it changes which delivery each return
    // closes, not just how the list looks.
    sql += QStringLiteral(" ORDER BY h.Codigo, h.Data, h.Hora, h.Contador");
    db::Query q(db);
    if (!q.run(sql, binds)) {
        if (error)
            *error = q.lastError();
        return false;
    }
    while (q.next()) {
        EpiDelivery e;
        e.codigo = q.value(0).toString();
        e.nome = q.value(1).toString();
        e.data = q.value(2).toDate();
        e.hora = q.value(3).toTime();
        e.quantidade = q.value(4).toDouble();
        e.motivo = q.value(5).toString();
        e.ca = q.value(6).toString();
        // Kept as a QVariant so that a null term stays distinct from a number and prints empty.
        e.numeroTermo = q.value(7);
        e.recibo = q.value(8).toString();
        const int vida = q.value(9).toInt();
        // A null or 0 on the delivery falls back to the catalogue: 0 there and 180 in epi gives
        // 180. With neither, it is 0 and no replacement date is computed.
        e.vidaUtil = vida > 0 ? vida : q.value(10).toInt();
        out->push_back(e);
    }
    db::Query r(db);
    // No period condition here: a delivery inside the period may have been returned after its end
    // and must still find that return.
    if (!r.run(QStringLiteral("SELECT EPI, NumeroResp, Quantidade, Motivo, Data, NumeroDevol, Hora, Contador "
                              "FROM histepi WHERE Matricula = :m AND NumeroResp IS NOT NULL AND NumeroResp <> 0"),
               {{QStringLiteral("m"), matricula}})) {
        if (error)
            *error = r.lastError();
        // Drops the deliveries already read, since without their returns they would all look open.
        out->clear();
        return false;
    }
    QVector<EpiReturn> devs;
    while (r.next()) {
        EpiReturn d;
        d.codigo = r.value(0).toString();
        d.numeroResp = r.value(1);
        d.quantidade = r.value(2).toDouble();
        d.motivo = r.value(3).toString();
        d.data = r.value(4).toDate();
        d.numeroDevol = r.value(5);
        d.hora = r.value(6).toTime();
        d.contador = r.value(7).toLongLong();
        devs << d;
    }
    casa(out, devs);
    return true;
}

QString EpiHistory::rodape(QSqlDatabase db, QSqlError *error)
{
    return textoGuardado(db, QStringLiteral("SELECT Rodape FROM empresa ORDER BY Empresa LIMIT 1"), error);
}

bool EpiHistory::gravaRodape(QSqlDatabase db, const QString &texto, QString *error)
{
    return guardaTexto(db, QStringLiteral("TblEmpresa"), QStringLiteral("empresa"), QStringLiteral("Empresa"),
                       QStringLiteral("Rodape"), texto, QStringLiteral("Não há empresa cadastrada para guardar o rodapé."),
                       error);
}

report::Report EpiHistory::relatorio(const Dados &d)
{
    report::Report r =
        relatorioDe(QStringLiteral("RelatoEPI"), QPageLayout::Landscape,
                    {QStringLiteral("CNPJ nº.: ") + d.empresa.cnpj, d.empresa.linhaEndereco(), d.periodo});
    r.pageBands.push_back(CheckList::blocoEmpregado(d.empregado, QStringLiteral("RELAÇÃO DOS EQUIPAMENTOS DE PROTEÇÃO")));

    QVector<report::Values> rows;
    const CheckEmployee &e = d.empregado;
    for (const EpiDelivery &x : d.rows) {
        // Values go by position and must follow the order of campos below, with the employee's
        // values last in both. Return quantity and time are null while the delivery is open, so an
        // open row shows a blank and not 0.
        rows << report::Values{x.codigo, x.nome, data(x.data), x.hora, x.numeroTermo, x.quantidade, x.ca, x.motivo,
                               x.vidaUtil, data(x.dtPrevista()), data(x.dtDevolve),
                               x.horaDevolve.isValid() ? QVariant(x.horaDevolve) : QVariant(), x.numeroDevol,
                               x.dtDevolve.isValid() ? QVariant(x.qtdDevolve) : QVariant(), x.motivoDevolve,
                               x.tempo(d.hoje)}
             + CheckList::valoresEmpregado(e);
    }
    QStringList campos{QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("Data"), QStringLiteral("Hora"),
                       QStringLiteral("Termo"), QStringLiteral("Quantidade"), QStringLiteral("CA"), QStringLiteral("Motivo"),
                       QStringLiteral("VidaUtil"), QStringLiteral("DtPrevista"), QStringLiteral("DtDevolve"),
                       QStringLiteral("HoraDevolve"), QStringLiteral("NumeroDevol"), QStringLiteral("QtdDevolve"),
                       QStringLiteral("MotivoDevolve"), QStringLiteral("Tempo")};
    campos += CheckList::camposEmpregado();
    report::Section &s = r.addSection(std::make_shared<report::ListRowSource>(campos, rows));
    Colunas c{s, 2};
    c.add(QStringLiteral("CÓDIGO"), QStringLiteral("Codigo"), 15);
    c.add(QStringLiteral("DESCRIÇÃO"), QStringLiteral("Nome"), 38);
    c.add(QStringLiteral("DT ENTREGA"), QStringLiteral("Data"), 16, report::Align::Left, report::Format::Date);
    c.add(QStringLiteral("HORA"), QStringLiteral("Hora"), 8, report::Align::Left, report::Format::Time);
    c.add(QStringLiteral("Nº TERMO"), QStringLiteral("Termo"), 12, report::Align::Right);
    c.add(QStringLiteral("QTDADE"), QStringLiteral("Quantidade"), 11, report::Align::Right, report::Format::Thousands0);
    c.add(QStringLiteral("CA"), QStringLiteral("CA"), 12);
    c.add(QStringLiteral("MOTIVO DA ENTREGA"), QStringLiteral("Motivo"), 27);
    c.add(QStringLiteral("VIDA ÚTIL"), QStringLiteral("VidaUtil"), 12, report::Align::Right);
    // Wide enough for its bold caption, which otherwise runs into "DT DEVOL".
    c.add(QStringLiteral("PREV TROCA"), QStringLiteral("DtPrevista"), 18, report::Align::Left, report::Format::Date);
    c.add(QStringLiteral("DT DEVOL"), QStringLiteral("DtDevolve"), 16, report::Align::Left, report::Format::Date);
    c.add(QStringLiteral("HORA"), QStringLiteral("HoraDevolve"), 8, report::Align::Left, report::Format::Time);
    c.add(QStringLiteral("Nº TERMO"), QStringLiteral("NumeroDevol"), 12, report::Align::Right);
    c.add(QStringLiteral("QTDADE"), QStringLiteral("QtdDevolve"), 11, report::Align::Right, report::Format::Thousands0);
    c.add(QStringLiteral("MOTIVO DEVOLUÇÃO"), QStringLiteral("MotivoDevolve"), 25);
    // The last column takes what is left up to 283, so widening an earlier column narrows this
    // one.
    c.add(QStringLiteral("TEMPO USO"), QStringLiteral("Tempo"), 283 - c.x, report::Align::Right);
    s.ruleBetweenRecords = true;

    // The printed note tells the reader the rule tempo applies to open deliveries: their days run
    // to d.hoje.
    r.summaryBands.push_back(bandaAssinaturas(
        52, {14, 18, 30,
             QStringLiteral("SE NÃO DEVOLVIDO SERÁ CONSIDERADO PARA O TEMPO DE USO DA ENTREGA ATÉ A DATA ATUAL."),
             {QStringLiteral("RESPONSÁVEL PELO CHECK LIST"), QStringLiteral("SUPERIOR IMEDIATO")}, d.rodape}));
    return r;
}

} // namespace tav::custody
