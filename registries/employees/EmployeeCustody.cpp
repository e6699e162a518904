#include "registries/employees/EmployeeCustody.h"

#include "data/Db.h"
#include "data/module/Calculated.h"

namespace tav::employees {

namespace {
// The custody table's term-number column (the rest is spelled alike).
QString termColumn(const ItemKind &k) { return k.letter == QLatin1Char('I') ? QStringLiteral("NumeroTermo") : QStringLiteral("NumeroResp"); }
} // namespace

QList<HeldRow> EmployeeCustody::held(const ItemKind &kind, const QString &matricula, bool *ok, bool withValues)
{
    QList<HeldRow> out;
    // Table and column names come from the kind description, never from input.
    const QString sql = QStringLiteral(
        "SELECT s.Data, s.Hora, s.Codigo, c.Nome, s.Patrimonio, s.%1, s.Recibo, s.VidaUtil, s.Motivo, "
        "s.Quantidade, c.Unidade, s.DtDevolver, c.UnitBase "
        "FROM %2 s LEFT JOIN %3 c ON c.Codigo = s.Codigo "
        "WHERE s.Matricula = :m ORDER BY s.Data, s.Hora, s.%4")
        .arg(termColumn(kind), kind.custodyTable, kind.catalogue, kind.custodyCounter);
    db::Query q(m_db);
    const bool read = q.run(sql, {{QStringLiteral("m"), matricula}});
    if (ok)
        *ok = read;
    if (!read)
        return out;
    while (q.next()) {
        HeldRow r;
        r.data = q.value(0).toDate();
        r.hora = q.value(1).toTime();
        r.codigo = q.value(2).toString();
        r.nome = q.value(3).toString();
        r.patrimonio = q.value(4).toString();
        r.numeroTermo = q.value(5).toInt();
        r.recibo = q.value(6).toString();
        r.vidaUtil = q.value(7).toInt();
        r.motivo = q.value(8).toString();
        r.quantidade = q.value(9).toDouble();
        r.unidade = q.value(10).toString();
        r.dtDevolver = q.value(11).toDate();
        r.ultimoValor = q.value(12).toDouble(); // UnitBase until the purchases are read
        out << r;
    }
    if (withValues && !out.isEmpty()) {
        QStringList codes;
        for (const HeldRow &r : std::as_const(out))
            if (r.ultimoValor <= 0 && !codes.contains(r.codigo))
                codes << r.codigo;
        if (!codes.isEmpty()) {
            const auto last = dm::calc::lastPurchaseOf(m_db, kind.letter.toLatin1(), codes);
            for (HeldRow &r : out)
                if (r.ultimoValor <= 0)
                    for (auto it = last.cbegin(); it != last.cend(); ++it)
                        if (it.key().compare(r.codigo, Qt::CaseInsensitive) == 0) {
                            r.ultimoValor = dm::calc::ultimoValor(QVariant(), it->valor);
                            break;
                        }
        }
    }
    return out;
}

QList<HistoryRow> EmployeeCustody::history(const QString &matricula, bool *ok)
{
    QList<HistoryRow> out;
    db::Query q(m_db);
    const bool read = q.run(QStringLiteral(
        "SELECT h.Data, h.Hora, h.Tipo, h.Codigo, "
        "CASE h.Tipo WHEN 'F' THEN f.Nome WHEN 'E' THEN e.Nome WHEN 'I' THEN i.Nome END, "
        "h.Patrimonio, h.Contrato, h.Quantidade, h.NumeroTermo, h.Recibo, h.VidaUtil, h.Motivo, "
        "CASE h.Tipo WHEN 'F' THEN f.Unidade WHEN 'E' THEN e.Unidade WHEN 'I' THEN i.Unidade END "
        "FROM historicoenvios h "
        "LEFT JOIN itens f ON h.Tipo = 'F' AND f.Codigo = h.Codigo "
        "LEFT JOIN epi e ON h.Tipo = 'E' AND e.Codigo = h.Codigo "
        "LEFT JOIN insumos i ON h.Tipo = 'I' AND i.Codigo = h.Codigo "
        "WHERE h.Matricula = :m ORDER BY h.Data, h.Hora, h.Contador"),
        {{QStringLiteral("m"), matricula}});
    if (ok)
        *ok = read;
    if (!read)
        return out;
    while (q.next()) {
        HistoryRow r;
        r.data = q.value(0).toDate();
        r.hora = q.value(1).toTime();
        r.tipo = q.value(2).toString();
        r.codigo = q.value(3).toString();
        r.nome = q.value(4).toString();
        r.patrimonio = q.value(5).toString();
        r.contrato = q.value(6).toString();
        r.quantidade = q.value(7).toDouble();
        r.numeroTermo = q.value(8).toInt();
        r.recibo = q.value(9).toString();
        r.vidaUtil = q.value(10).toInt();
        r.motivo = q.value(11).toString();
        r.unidade = q.value(12).toString();
        out << r;
    }
    return out;
}

QList<KitRow> EmployeeCustody::kit(const ItemKind &kind, const QString &kitName, const QString &matricula, bool *ok)
{
    QList<KitRow> out;
    if (ok)
        *ok = true;
    if (kitName.trimmed().isEmpty())
        return out;
    const ItemKindDelivery &d = itemkind::delivery(kind);
    const bool epi = kind.letter == QLatin1Char('E');
    // What he holds of a code is the sum of all his custody rows of it, whatever
    // their quantities.
    const QString held = QStringLiteral("(SELECT COALESCE(SUM(s.Quantidade), 0) FROM %1 s "
                                        "WHERE s.Matricula = :m AND s.Codigo = k.%2)")
                             .arg(kind.custodyTable, d.kitCodeColumn);
    const QString sql = epi
        ? QStringLiteral("SELECT k.EPI, CASE WHEN COALESCE(k.tipo, '') <> '' THEN g.grupo ELSE c.Nome END, "
                         "COALESCE(k.tipo, ''), SUM(k.Quantidade), %1 "
                         "FROM kit_epi k LEFT JOIN epi c ON c.Codigo = k.EPI LEFT JOIN grupoepi g ON g.codigo = k.EPI "
                         "WHERE k.NomeKit = :kit GROUP BY k.EPI, COALESCE(k.tipo, '') ORDER BY k.EPI")
              .arg(held)
        : QStringLiteral("SELECT k.%1, c.Nome, '', SUM(k.Quantidade), %2 "
                         "FROM %3 k LEFT JOIN %4 c ON c.Codigo = k.%1 "
                         "WHERE k.NomeKit = :kit GROUP BY k.%1 ORDER BY k.%1")
              .arg(d.kitCodeColumn, held, d.kitTable, kind.catalogue);
    db::Query q(m_db);
    const bool read = q.run(sql, {{QStringLiteral("m"), matricula}, {QStringLiteral("kit"), kitName}});
    if (ok)
        *ok = read;
    if (!read)
        return out;
    while (q.next()) {
        KitRow r;
        r.codigo = q.value(0).toString();
        r.nome = q.value(1).toString();
        r.tipo = q.value(2).toString();
        r.qtKit = q.value(3).toDouble();
        r.qtPoder = int(q.value(4).toDouble()); // its integer part
        out << r;
    }
    return out;
}

} // namespace tav::employees
