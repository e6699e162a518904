/*
 * Keeps the alerts in memory and serves them to Qt views. m_rows holds them in order of insertion
 * while m_order lists their indexes in view order, so sorting moves integers and leaves the alerts
 * where they are. Row numbers passed to the methods are view rows, which at() turns into storage
 * indexes. Names and codes are ids into the pool, and the sentence of an alert is put together on
 * request from its kind, number and date. Changes of rows or order run between the model's begin
 * and end calls, which keeps attached views in step.
 */
#include "platform/Days.h"
#include "shell/alerts/AlertTable.h"

#include <algorithm>

namespace tav::alerts {

// An equal text already held gives back its id; otherwise the text is appended and its position
// becomes the id. After the empty text at 0, the first new text gets 1, and interning it again
// gives 1 once more. Ids hold until clear(), since texts are not taken out singly.
quint32 StringPool::intern(const QString &s)
{
    auto it = m_index.constFind(s);
    if (it != m_index.cend())
        return it.value();
    const quint32 id = quint32(m_values.size());
    m_values << s;
    m_index.insert(s, id);
    return id;
}

void StringPool::clear()
{
    m_values.clear();
    m_index.clear();
    // The empty text must take id 0 again, because the id fields of Alert start at 0 and have to
    // read as empty.
    intern(QString());
}

AlertTable::AlertTable(QObject *parent) : QAbstractTableModel(parent) {}

void AlertTable::clear()
{
    beginResetModel();
    m_rows.clear();
    // squeeze() gives back the memory of a large build, which clear() alone may keep reserved.
    m_rows.squeeze();
    m_order.clear();
    m_order.squeeze();
    // The pool is emptied together with the rows, whose ids would otherwise point at texts that
    // are gone.
    m_pool.clear();
    m_next = 1;
    m_orderKind = Order::Numero;
    endResetModel();
}

// The alert goes to the end whatever order is in force; a sorted view puts it in its place at the
// next setOrder(). A numero set by the caller is overwritten.
void AlertTable::append(Alert a)
{
    a.numero = m_next++;
    const int pos = int(m_order.size());
    beginInsertRows(QModelIndex(), pos, pos);
    m_rows.push_back(a);
    m_order.push_back(int(m_rows.size()) - 1);
    endInsertRows();
}

void AlertTable::removeAt(int row)
{
    if (row < 0 || row >= int(m_order.size()))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    const int victim = m_order.at(row);
    m_order.remove(row);
    m_rows.remove(victim);
    // Indexes behind the removed alert move down by one to stay in line with m_rows. With m_order
    // {2, 0, 1}, removing view row 1 takes out storage index 0, leaves {2, 1}, and this loop makes
    // it {1, 0}.
    for (int &i : m_order)
        if (i > victim)
            --i;
    endRemoveRows();
}

static QString fmt(const QDate &d) { return shownDate(d); }

// tempo supplies the days and textDate the date, so CaVencida with tempo 12 reads "Validade do CA
// vencida há 12 dias - " and the date. Kinds from AferVencida to ManutVencer end with the
// patrimonio, which is therefore the first part lost to the cut at the end. canTick() reads the
// opening letters, so rewording the Teste and Aferição texts changes which alerts can be ticked.
QString AlertTable::observacao(const Alert &a) const
{
    const QString n = QString::number(a.tempo);
    const QString d = fmt(a.textDate);
    const QString pat = m_pool.at(a.patrimonio);
    QString t;
    switch (a.text) {
    case Text::CaVencida: t = QStringLiteral("Validade do CA vencida há ") + n + QStringLiteral(" dias - ") + d; break;
    case Text::CaHoje: t = QStringLiteral("Validade do CA vencendo hoje - ") + d; break;
    case Text::CaVencendo: t = QStringLiteral("Validade do CA vencendo em ") + n + QStringLiteral(" dias - ") + d; break;
    case Text::DevVencida: t = QStringLiteral("Data da devolução vencida há ") + n + QStringLiteral(" dias - ") + d; break;
    case Text::DevHojeEpi: t = QStringLiteral("Data da devolução vencendo hoje - ") + d; break;
    case Text::DevHoje: t = QStringLiteral("Data da devolução vence hoje - ") + d; break;
    case Text::DevVencer: t = QStringLiteral("Data da devolução para vencer em ") + n + QStringLiteral(" dias - ") + d; break;
    case Text::VidaVencida: t = QStringLiteral("Vida útil vencida há ") + n + QStringLiteral(" dias - ") + d; break;
    case Text::VidaHojeEpi: t = QStringLiteral("Vida útil para vencer hoje - ") + d; break;
    case Text::VidaHoje: t = QStringLiteral("Vida útil vence hoje - ") + d; break;
    case Text::VidaVencer: t = QStringLiteral("Vida útil para vencer em ") + n + QStringLiteral(" dias - ") + d; break;
    case Text::AferVencida: t = QStringLiteral("Aferição vencida há ") + n + QStringLiteral(" dias - ") + d + QStringLiteral(" - ") + pat; break;
    case Text::AferVencer: t = QStringLiteral("Aferição para vencer  em ") + n + QStringLiteral(" dias - ") + d + QStringLiteral(" - ") + pat; break;
    case Text::TesteVencida: t = QStringLiteral("Teste vencida há ") + n + QStringLiteral(" dias - ") + d + QStringLiteral(" - ") + pat; break;
    case Text::TesteVencer: t = QStringLiteral("Teste para vencer em ") + n + QStringLiteral(" dias - ") + d + QStringLiteral(" - ") + pat; break;
    case Text::ManutVencida: t = QStringLiteral("Devolução da manutenção vencida há ") + n + QStringLiteral(" dias - ") + d + QStringLiteral(" - ") + pat; break;
    case Text::ManutVencer: t = QStringLiteral("Devolução da manutençao para vencer  em ") + n + QStringLiteral(" dias - ") + d + QStringLiteral(" - ") + pat; break;
    case Text::Literal: t = m_pool.at(a.literal); break;
    }
    return t.left(100); // the field holds 100 characters
}

bool AlertTable::canTick(const Alert &a) const
{
    if (a.consumivel != 'S')
        return false;
    // Looking at the finished text instead of the Text kind also covers Literal alerts, whose
    // wording comes from the pool.
    const QString head = observacao(a).left(5);
    return head != QLatin1String("Teste") && head != QLatin1String("Aferi");
}

// The row must be in range, as it is not checked here. An alert that cannot be ticked stays as it
// is and sends no signal.
void AlertTable::toggleDevolve(int row)
{
    Alert &a = at(row);
    if (!canTick(a))
        return;
    a.devolve = !a.devolve;
    const QModelIndex i = index(row, DEVOLVE);
    emit dataChanged(i, i);
}

void AlertTable::setOrder(Order o)
{
    m_orderKind = o;
    resort();
}

void AlertTable::resort()
{
    beginResetModel();
    auto key = [this](const Alert &a) -> QVariant {
        switch (m_orderKind) {
        case Order::Numero: return a.numero;
        case Order::Codigo: return m_pool.at(a.codigo);
        case Order::Matricula: return m_pool.at(a.matricula);
        case Order::Data: return a.data;
        case Order::CA: return m_pool.at(a.ca);
        case Order::Dataca: return a.dataca;
        case Order::DtDevolver: return a.dtDevolver;
        }
        return QVariant();
    };
    // The stable sort keeps equal keys in their former view order: ordering by Matricula and then
    // by Codigo leaves the alerts of one code sorted by matricula. Numbers and dates are compared
    // directly, with unset dates first, while pooled texts go through key() and ignore case.
    std::stable_sort(m_order.begin(), m_order.end(), [&](int l, int r) {
        const Alert &a = m_rows.at(l);
        const Alert &b = m_rows.at(r);
        switch (m_orderKind) {
        case Order::Numero: return a.numero < b.numero;
        case Order::Data: return a.data < b.data;
        case Order::Dataca: return a.dataca < b.dataca;
        case Order::DtDevolver: return a.dtDevolver < b.dtDevolver;
        default:
            return QString::compare(key(a).toString(), key(b).toString(), Qt::CaseInsensitive) < 0;
        }
    });
    endResetModel();
}

int AlertTable::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_order.size()); }
int AlertTable::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString AlertTable::fieldName(int column)
{
    // The names stand in the order of the Column enum, so a column added there needs its name at
    // the same position here.
    static const char *names[] = {"Numero", "Codigo", "Tipo", "Data", "Matricula", "VidaUtil",
                                  "DtDevolver", "Tempo", "CA", "Dataca", "Observacao", "DEVOLVE",
                                  "PATRIMONIO", "RECIBO", "HORA", "CONTRATO", "VALOR", "QUANTIDADE",
                                  "Nome", "Empregado", "CONSUMIVEL", "contador"};
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(names[column]) : QString();
}

QVariant AlertTable::value(int row, int column) const
{
    const Alert &a = at(row);
    auto date = [](const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); };
    switch (column) {
    case Numero: return a.numero;
    case Codigo: return m_pool.at(a.codigo);
    case Tipo: return a.tipo ? QString(QLatin1Char(a.tipo)) : QString();
    case Data: return date(a.data);
    case Matricula: return m_pool.at(a.matricula);
    // This relies on the order of the Text enum: kinds from AferVencida on, Literal included, show
    // no life, and neither does a 'P' alert. A new kind that has a life must be declared before
    // AferVencida. QUANTIDADE follows the same rule.
    case VidaUtil: return a.tipo == 'P' || a.text >= Text::AferVencida ? QVariant() : QVariant(a.vidaUtil);
    case DtDevolver: return date(a.dtDevolver);
    // A tempo of 0 can be worth showing, so the flag decides and not the number.
    case Tempo: return a.tempoShown ? QVariant(a.tempo) : QVariant();
    case CA: return m_pool.at(a.ca);
    case Dataca: return date(a.dataca);
    case Observacao: return observacao(a);
    case DEVOLVE: return a.devolve;
    case PATRIMONIO: return m_pool.at(a.patrimonio);
    case RECIBO: return m_pool.at(a.recibo);
    case HORA: return a.hora.isValid() ? QVariant(a.hora) : QVariant();
    case CONTRATO: return m_pool.at(a.contrato);
    case VALOR: return QVariant();
    case QUANTIDADE: return a.tipo == 'P' || a.text >= Text::AferVencida ? QVariant() : QVariant(a.quantidade);
    case Nome: return m_pool.at(a.nome);
    case Empregado: return m_pool.at(a.empregado);
    case CONSUMIVEL: return a.consumivel ? QString(QLatin1Char(a.consumivel)) : QString();
    case contador: return a.contador;
    }
    return QVariant();
}

QVariant AlertTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        // The window's delegate paints the tick, so the display role stays empty; otherwise true
        // or false would appear as text beneath it.
        if (index.column() == DEVOLVE)
            return role == Qt::EditRole ? value(index.row(), DEVOLVE) : QVariant();
        const QVariant v = value(index.row(), index.column());
        // Dates and times become text for display only; the edit role keeps the typed value, so an
        // editor receives a QDate.
        if (role == Qt::DisplayRole && v.typeId() == QMetaType::QDate)
            return shownDate(v.toDate());
        if (role == Qt::DisplayRole && v.typeId() == QMetaType::QTime)
            return v.toTime().toString(QStringLiteral("HH:mm"));
        return v;
    }
    return QVariant();
}

bool AlertTable::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    Alert &a = at(index.row());
    switch (index.column()) {
    case CA:
        // The former text stays in the pool, since other alerts may share its id.
        a.ca = m_pool.intern(value.toString().left(15));
        break;
    case Dataca: {
        QDate d = value.toDate();
        // toDate() reads a text in ISO form, such as 2030-12-31, so a typed 31/12/2030 is picked
        // up here. Input that fits neither form leaves an invalid date, which empties the field.
        if (!d.isValid())
            d = QDate::fromString(value.toString(), QStringLiteral("dd/MM/yyyy"));
        a.dataca = d;
        break;
    }
    case DEVOLVE:
        if (!canTick(a))
            return false;
        a.devolve = value.toBool();
        break;
    default:
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

QVariant AlertTable::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    switch (section) { // the captions of the alerts window
    case Codigo: return QStringLiteral("Código");
    case DtDevolver: return QStringLiteral("Dt Devolver");
    case VidaUtil: return QStringLiteral("Vida Útil");
    case Matricula: return QStringLiteral("Matrícula");
    case Observacao: return QStringLiteral("Observação");
    case CONSUMIVEL: return QStringLiteral("Cons");
    case DEVOLVE: return QStringLiteral("Dev");
    case Dataca: return QStringLiteral("Validade CA");
    default: return fieldName(section);
    }
}

Qt::ItemFlags AlertTable::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // DEVOLVE is left out, so views open no editor on it; ticks arrive through toggleDevolve() or
    // setData().
    if (index.column() == CA || index.column() == Dataca)
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace tav::alerts
