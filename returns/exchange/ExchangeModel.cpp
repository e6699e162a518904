/*
 * Presents the exchange rows as an editable table and turns typed text back into row values.
 * Single-cell edits come in through setData, while bulk helpers and the edit panel go through
 * update and setRow; all of them change the same m_rows and announce it to the views. Quantities
 * are only parsed here: their limits are checked later by Exchange::confere. The Column enum ties
 * together the cell values, the editable set and the header captions, so a change to one needs the
 * others changed too.
 */
#include "returns/exchange/ExchangeModel.h"

#include "platform/Clock.h"
#include "platform/Days.h"
#include "platform/Prompt.h"
#include "shell/formats/FieldRules.h"

#include <QBrush>
#include <QColor>
#include <QLocale>

namespace tav::returns {

QString ExchangeModel::dateText(const QDate &d) { return shownDate(d); }

QDate ExchangeModel::parseDate(const QString &text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

// Blank text is a valid 0. "2,5" gives 2.5, but "1.234,5" becomes "1.234.5" and fails, so
// thousands separators are not accepted.
double ExchangeModel::parseNumber(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool converted = false;
    const double v = t.isEmpty() ? 0.0 : t.toDouble(&converted);
    if (ok)
        *ok = t.isEmpty() || converted;
    return converted ? v : 0.0;
}

// The loop ends once the point is gone, so 100 goes from "100.0000" to "100" and keeps its own
// zeros.
QString ExchangeModel::numberText(double v)
{
    QString s = QString::number(v, 'f', 4);
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    return s;
}

void ExchangeModel::setRows(QVector<ExchangeRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// The callback may change values but must not add or remove rows: views are only told that data
// changed, not that the row count did.
void ExchangeModel::update(const std::function<void(QVector<ExchangeRow> &)> &change)
{
    change(m_rows);
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows.size() - 1, ColumnCount - 1));
}

void ExchangeModel::setRow(int row, const ExchangeRow &value)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row] = value;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

// Display and edit roles return the same text, so an editor opens with what the cell shows and
// setData must be able to read it back.
QVariant ExchangeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ExchangeRow &r = m_rows[index.row()];
    const int c = index.column();
    // Depends on the exchange date alone, so moving that date into the future clears the red at
    // once.
    if (role == Qt::ForegroundRole)
        return r.vencido(today()) ? QBrush(QColor(200, 0, 0)) : QVariant();
    // Taken from flags, so the shading follows the editable columns without a second list.
    if (role == Qt::BackgroundRole)
        return flags(index) & Qt::ItemIsEditable ? QBrush(Qt::white) : QBrush(QColor(236, 236, 236));
    if (role == Qt::TextAlignmentRole)
        return (c == NumeroResp || c == VidaUtil || c == Quantidade || c == Trocar || c == Retorna)
            ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (c) {
    case Tipo: return r.tipo();
    case Codigo: return r.codigo;
    case Nome: return r.nome;
    case Data: return dateText(r.data);
    case NumeroResp: return r.numeroResp;
    case CA: return r.ca;
    case DtVenceCA: return dateText(r.dtVenceCA);
    // Dates up to 1 January 1900 show blank, matching dataPadrao, which ignores them.
    case DtDevolver: return r.dtDevolver > QDate(1900, 1, 1) ? dateText(r.dtDevolver) : QString();
    case DtVenceVU: return dateText(r.dtVenceVU);
    case VidaUtil: return r.vidaUtil;
    case Quantidade: return numberText(r.quantidade);
    case DtEntrega: return dateText(r.dtEntrega);
    case HoraEntrega: return r.horaEntrega;
    case Trocar: return numberText(r.trocar);
    case Retorna: return numberText(r.retorna);
    default: return {};
    }
}

// Returning false leaves the row unchanged, so the cell goes back to its old value.
bool ExchangeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    ExchangeRow &r = m_rows[index.row()];
    const QString text = value.toString();
    bool ok = true;
    switch (index.column()) {
    case VidaUtil: {
        const int v = text.trimmed().toInt(&ok);
        if (!ok)
            return false;
        r.vidaUtil = v;
        // This replaces an exchange date typed earlier: for a delivery on 1 March, changing the
        // life from 30 to 10 moves it from 31 to 11 March.
        if (r.data.isValid()) // leaving the column recomputes the exchange date
            r.dtEntrega = Exchange::dataPadrao(r);
        break;
    }
    case DtEntrega: {
        // A day that does not exist is refused; the cell keeps its date.
        const fieldrules::DateRead d = fieldrules::readDate(text);
        if (!d.ok) {
            warn(d.message);
            return false;
        }
        r.dtEntrega = d.date;
        break;
    }
    case HoraEntrega:
        // Cuts "08:30:00" to "08:30"; the text is not checked to be a real time.
        r.horaEntrega = text.left(5);
        break;
    case Trocar:
    case Retorna: {
        // Clearing the cell stores 0, which unmarks the row when the column is Trocar.
        const double v = parseNumber(text, &ok);
        if (!ok)
            return false;
        (index.column() == Trocar ? r.trocar : r.retorna) = v;
        break;
    }
    default:
        return false;
    }
    // The whole row is announced because a new useful life also changes the exchange date, and
    // that date colours each cell of the row.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    return true;
}

Qt::ItemFlags ExchangeModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int c = index.column();
    if (c == VidaUtil || c == DtEntrega || c == HoraEntrega || c == Trocar || c == Retorna)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ExchangeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Must follow the order of Column. "Dt Entrega" heads Data, the original delivery, while the
    // DtEntrega column is headed "Dt Troca".
    static const QStringList captions = {
        QStringLiteral("T"), QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Dt Entrega"),
        QStringLiteral("Nº Resp"), QStringLiteral("CA"), QStringLiteral("Dt Vcto CA"), QStringLiteral("Dt Devolver"),
        QStringLiteral("Dt Venc VU"), QStringLiteral("Vida Útil"), QStringLiteral("Qtd"), QStringLiteral("Dt Troca"),
        QStringLiteral("Hora"), QStringLiteral("Trocar"), QStringLiteral("Retorna")};
    return captions.value(section);
}

} // namespace tav::returns
