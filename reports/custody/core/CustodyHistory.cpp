#include "reports/custody/core/CustodyHistory.h"

#include "data/Db.h"
#include "data/NamedLock.h"

#include <QSysInfo>
#include <QUuid>
#include <QVariant>

namespace tav::custody {
namespace {

QString processRun()
{
    static const QString run = QUuid::createUuid().toString(QUuid::Id128);
    return run;
}

// A term number as text: empty when the row has none.
QString numero(const QVariant &v)
{
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return QString();
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return ok ? QString::number(n) : v.toString();
}

QVariant orNull(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }
QVariant orNull(const QTime &t) { return t.isValid() ? QVariant(t) : QVariant(QMetaType(QMetaType::QTime)); }

// Held by a run's connection while the run lives; the server frees it when the
// connection ends, which tells a dead run's lines from a live one's.
QString lockName(const QString &execucao) { return QStringLiteral("tavagrupar:") + execucao; }

} // namespace

CustodyHistory::CustodyHistory(QSqlDatabase db, QString estacao, QString execucao)
    : m_db(std::move(db)), m_estacao(std::move(estacao)), m_execucao(std::move(execucao))
{
    if (m_estacao.trimmed().isEmpty())
        m_estacao = QSysInfo::machineHostName();
    if (m_estacao.trimmed().isEmpty())
        m_estacao = QStringLiteral("?");
    m_estacao = m_estacao.left(64);
    if (m_execucao.isEmpty())
        m_execucao = processRun();
    m_execucao = m_execucao.left(48);
}

QVector<HistoryLine> CustodyHistory::linhas(const StatusKind &k, const StatusLists &s, const Marcadas &marcadas)
{
    QVector<HistoryLine> out;
    auto add = [&](Lista l, const QString &tipo) {
        const reporting::Linhas &rows = s.lista(l);
        for (int r = 0; r < rows.size(); ++r) {
            HistoryLine h;
            h.tipo = tipo;
            h.data = rows.valor(r, QStringLiteral("Data")).toDate();
            h.hora = rows.valor(r, QStringLiteral("Hora")).toTime();
            h.codigo = rows.valor(r, QStringLiteral("Codigo")).toString();
            h.descricao = rows.valor(r, QStringLiteral("Descricao")).toString();
            h.quantidade = rows.valor(r, l == Lista::Vales ? QStringLiteral("Vale") : QStringLiteral("Quantidade")).toDouble();
            if (tipo == QLatin1String("I"))
                h.motivo = k.motivoIrrecuperavel;
            else if (tipo == QLatin1String("V"))
                h.motivo = QStringLiteral("-");
            else
                h.motivo = rows.valor(r, QStringLiteral("Motivo")).toString();
            if (tipo == QLatin1String("P") || tipo == QLatin1String("A") || tipo == QLatin1String("I"))
                h.documento = QStringLiteral("-");
            else
                h.documento = numero(rows.valor(r, QStringLiteral("Documento")));
            if (tipo != QLatin1String("P") && tipo != QLatin1String("V"))
                h.patrimonio = rows.valor(r, QStringLiteral("Patrimonio")).toString();
            out << h;
        }
    };
    if (marcadas[0])
        add(Lista::Pendentes, QStringLiteral("P"));
    if (marcadas[1])
        add(Lista::ParaEnvio, QStringLiteral("A"));
    if (marcadas[2])
        add(Lista::EmPoder, QStringLiteral("E"));
    if (marcadas[3]) {
        add(Lista::DevolvidasImprimir, QStringLiteral("D"));
        add(Lista::DevolvidasImpressas, QStringLiteral("D"));
    }
    if (marcadas[4])
        add(Lista::Irrecuperaveis, QStringLiteral("I"));
    if (marcadas[5])
        add(Lista::Vales, QStringLiteral("V"));
    return out;
}

bool CustodyHistory::seguraExecucao(QString *error)
{
    // Taken again when the connection was opened anew; a run clearing this one's
    // lines as dead holds it for a moment, so wait a little for it. Lines written
    // without it are a dead run's to any other station.
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT IF(IS_USED_LOCK(:n) = CONNECTION_ID(), 1, GET_LOCK(:n, 5))"),
               {{QStringLiteral("n"), lockName(m_execucao)}})
        || !q.next()) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    if (q.value(0).toInt() != 1) {
        if (error)
            *error = QStringLiteral("Outra estação está com as linhas desta consulta; tente novamente.");
        return false;
    }
    return true;
}

int CustodyHistory::limpaExecucoesMortas()
{
    // Lines without a run are the older program's, which empties the table itself.
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT DISTINCT Estacao, Execucao FROM agrupar WHERE Execucao <> '' AND Execucao <> :x"),
               {{QStringLiteral("x"), m_execucao}}))
        return -1;
    QVector<QPair<QString, QString>> runs;
    while (q.next())
        runs.append({q.value(0).toString(), q.value(1).toString()});
    int gone = 0;
    for (const auto &[estacao, execucao] : runs) {
        // A live run holds its lock. Taking it here keeps that run, should it come
        // back on a new connection, from refilling while its old lines go.
        db::Query lock(m_db);
        if (!lock.run(QStringLiteral("SELECT GET_LOCK(:n, 0)"), {{QStringLiteral("n"), lockName(execucao)}})
            || !lock.next() || lock.value(0).toInt() != 1)
            continue;
        db::Query del(m_db);
        const bool deleted = del.run(QStringLiteral("DELETE FROM agrupar WHERE Estacao = :e AND Execucao = :x"),
                                     {{QStringLiteral("e"), estacao}, {QStringLiteral("x"), execucao}});
        if (deleted)
            gone += del.numRowsAffected();
        // Not released, the session is closed so the server frees it (releaseLock).
        if (!db::releaseLock(m_db, QStringLiteral("SELECT RELEASE_LOCK(:n)"), {{QStringLiteral("n"), lockName(execucao)}})
            || !deleted)
            return -1; // tried again on the next write
    }
    return gone;
}

bool CustodyHistory::regrava(const QVector<HistoryLine> &linhas, QString *error)
{
    if (!m_limpou)
        m_limpou = limpaExecucoesMortas() >= 0;
    // After the clearing: a lock it could not release closed the session, and this
    // run's own lock with it.
    if (!seguraExecucao(error))
        return false;
    return db::inTransaction(m_db, [&](QSqlError *err) {
        db::Query del(m_db);
        if (!del.run(QStringLiteral("DELETE FROM agrupar WHERE Estacao = :e AND Execucao = :x"),
                     {{QStringLiteral("e"), m_estacao}, {QStringLiteral("x"), m_execucao}})) {
            *err = del.lastError();
            return false;
        }
        // Many lines per statement, in the order given (rid keeps it).
        constexpr int kPorComando = 200;
        for (int first = 0; first < linhas.size(); first += kPorComando) {
            const int last = std::min<int>(int(linhas.size()), first + kPorComando);
            QString sql = QStringLiteral("INSERT INTO agrupar (Estacao, Execucao, Data, Hora, Tipo, Codigo, Descricao, "
                                         "Quantidade, Motivo, Documento, Patrimonio) VALUES ");
            QVariantMap b{{QStringLiteral("e"), m_estacao}, {QStringLiteral("x"), m_execucao}};
            for (int i = first; i < last; ++i) {
                const HistoryLine &h = linhas.at(i);
                const QString n = QString::number(i - first);
                if (i > first)
                    sql += QChar(',');
                sql += QStringLiteral("(:e, :x, :d%1, :h%1, :t%1, :c%1, :n%1, :q%1, :m%1, :o%1, :p%1)").arg(n);
                b.insert(QStringLiteral("d") + n, orNull(h.data));
                b.insert(QStringLiteral("h") + n, orNull(h.hora));
                b.insert(QStringLiteral("t") + n, h.tipo);
                b.insert(QStringLiteral("c") + n, h.codigo.left(8));
                b.insert(QStringLiteral("n") + n, h.descricao.left(50));
                b.insert(QStringLiteral("q") + n, h.quantidade);
                b.insert(QStringLiteral("m") + n, h.motivo.left(45));
                b.insert(QStringLiteral("o") + n, h.documento.left(15));
                b.insert(QStringLiteral("p") + n, h.patrimonio.left(20));
            }
            db::Query ins(m_db);
            if (!ins.run(sql, b)) {
                *err = ins.lastError();
                return false;
            }
        }
        return true;
    }, error);
}

bool CustodyHistory::le(reporting::ReportBuild &b, reporting::Linhas *out) const
{
    return b.le(QStringLiteral("SELECT Data, Hora, Tipo, Codigo, Descricao, Quantidade, Motivo, Documento, Patrimonio "
                               "FROM agrupar WHERE Estacao = :e AND Execucao = :x ORDER BY rid"),
                {{QStringLiteral("e"), m_estacao}, {QStringLiteral("x"), m_execucao}}, out);
}

} // namespace tav::custody
