#include "shell/alerts/AlertWriteOff.h"

#include "data/Db.h"

#include <QSet>
#include <QVariant>

namespace tav::alerts {
namespace {

struct Custody {
    const char *lock;
    const char *remove;
};

// The custody table of each kind, by its row counter.
const Custody *custodyOf(char tipo)
{
    static const Custody f = {
        "SELECT Quantidade, Local, Matricula, Codigo, Patrimonio FROM envioferramenta WHERE contador = :c FOR UPDATE",
        "DELETE FROM envioferramenta WHERE contador = :c"};
    static const Custody e = {
        "SELECT Quantidade, Local, Matricula, Codigo, Patrimonio FROM envioepi WHERE contador = :c FOR UPDATE",
        "DELETE FROM envioepi WHERE contador = :c"};
    static const Custody i = {
        "SELECT Quantidade, Local, Matricula, Codigo, Patrimonio FROM saidainsumos WHERE Contador = :c FOR UPDATE",
        "DELETE FROM saidainsumos WHERE Contador = :c"};
    switch (tipo) {
    case 'F': return &f;
    case 'E': return &e;
    case 'I': return &i;
    }
    return nullptr;
}

} // namespace

double ultimoValor(QSqlDatabase db, char tipo, const QString &codigo)
{
    const char *base = nullptr;
    const char *compra = nullptr;
    switch (tipo) {
    case 'F':
        base = "SELECT UnitBase FROM itens WHERE Codigo = :c";
        compra = "SELECT ValUnitario FROM aquisicoes WHERE Item = :c AND Data IS NOT NULL AND Tipo = 'F' ORDER BY Data DESC LIMIT 1";
        break;
    case 'E':
        base = "SELECT UnitBase FROM epi WHERE Codigo = :c";
        compra = "SELECT ValUnitario FROM aquisicoes WHERE Item = :c AND Tipo = 'E' ORDER BY Data DESC LIMIT 1";
        break;
    case 'I':
        base = "SELECT UnitBase FROM insumos WHERE Codigo = :c";
        compra = "SELECT ValUnitario FROM comprainsumos WHERE Codigo = :c AND Data IS NOT NULL ORDER BY Data DESC LIMIT 1";
        break;
    default:
        return 0;
    }
    db::Query q(db);
    if (!q.run(QString::fromLatin1(base), {{QStringLiteral("c"), codigo}}) || !q.next())
        return 0; // not in the catalogue
    const double unitBase = q.value(0).toDouble();
    if (unitBase > 0)
        return unitBase;
    db::Query p(db);
    if (p.run(QString::fromLatin1(compra), {{QStringLiteral("c"), codigo}}) && p.next())
        return p.value(0).toDouble();
    return 0;
}

WriteOffResult Devolve(QSqlDatabase db, AlertTable &table, const QString &usuario, const QDateTime &now)
{
    WriteOffResult result;
    QSet<QString> done; // kind + counter of custody rows handled in this run
    int row = 0;
    while (row < table.size()) {
        const Alert a = table.at(row);
        if (!a.devolve || !table.canTick(a) || a.contador <= 0 || !custodyOf(a.tipo)) {
            ++row;
            continue;
        }
        const QString key = QString(QLatin1Char(a.tipo)) + QString::number(a.contador);
        if (done.contains(key)) {
            ++row; // the custody row went with an earlier alert
            continue;
        }
        done.insert(key);
        const Custody *c = custodyOf(a.tipo);
        bool gone = false;
        QString err;
        const QString observacao = table.observacao(a);
        const bool ok = db::inTransaction(db, [&](QSqlError *e) {
            db::Query lock(db);
            if (!lock.run(QString::fromLatin1(c->lock), {{QStringLiteral("c"), a.contador}})) {
                *e = lock.lastError();
                return false;
            }
            if (!lock.next()) {
                gone = true;
                return false;
            }
            const QVariant quantidade = lock.value(0);
            const QVariant local = lock.value(1);
            const QString matricula = lock.value(2).toString();
            const QString codigo = lock.value(3).toString();
            const QVariant patrimonio = lock.value(4);
            db::Query ins(db);
            if (!ins.run(QStringLiteral(
                    "INSERT INTO consumidos (Codigo, Matricula, Quantidade, Tipo, DataBaixa, Hora,"
                    " Valor, Patrimonio, Observacao, PResponsa, Local)"
                    " VALUES (:codigo, :matricula, :quantidade, :tipo, :data, :hora, :valor,"
                    " :patrimonio, :obs, :responsa, :local)"),
                    {{QStringLiteral("codigo"), codigo},
                     {QStringLiteral("matricula"), matricula},
                     {QStringLiteral("quantidade"), quantidade},
                     {QStringLiteral("tipo"), QString(QLatin1Char(a.tipo))},
                     {QStringLiteral("data"), now.date()},
                     {QStringLiteral("hora"), now.time()},
                     {QStringLiteral("valor"), ultimoValor(db, a.tipo, codigo)},
                     {QStringLiteral("patrimonio"), patrimonio},
                     {QStringLiteral("obs"), observacao},
                     {QStringLiteral("responsa"), usuario.left(20)},
                     {QStringLiteral("local"), local}})) {
                *e = ins.lastError();
                return false;
            }
            db::Query del(db);
            if (!del.run(QString::fromLatin1(c->remove), {{QStringLiteral("c"), a.contador}})) {
                *e = del.lastError();
                return false;
            }
            return true;
        }, &err);
        if (ok) {
            ++result.written;
            table.removeAt(row);
            continue;
        }
        if (gone)
            result.alreadyGone << table.text(a, &Alert::codigo) + QStringLiteral(" - ")
                    + table.text(a, &Alert::matricula);
        else
            result.errors << err;
        ++row;
    }
    return result;
}

} // namespace tav::alerts
