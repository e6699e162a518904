#pragma once
// TblAlertas: the alerts of the last build, in memory. Names and codes are kept once
// in a pool shared by every alert and the alert texts are built when shown, so a
// large build stays small.
#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QStringList>
#include <QTime>
#include <QVector>

namespace tav::alerts {

enum class Text : quint8 {
    CaVencida, CaHoje, CaVencendo,
    DevVencida, DevHojeEpi, DevHoje, DevVencer,
    VidaVencida, VidaHojeEpi, VidaHoje, VidaVencer,
    AferVencida, AferVencer, TesteVencida, TesteVencer, ManutVencida, ManutVencer,
    Literal // kept as built (protocols)
};

// Interned texts: one copy of each distinct value.
class StringPool {
public:
    StringPool() { intern(QString()); }
    quint32 intern(const QString &s);
    const QString &at(quint32 id) const { return m_values.at(int(id)); }
    int size() const { return int(m_values.size()); }
    void clear();

private:
    QStringList m_values;
    QHash<QString, quint32> m_index;
};

struct Alert {
    QDate data;
    QDate dtDevolver;
    QDate dataca;
    QDate textDate; // the date the text ends with
    double quantidade = 0;
    int numero = 0;
    int tempo = 0;  // N of the text
    int vidaUtil = 0;
    int contador = 0;
    QTime hora;
    quint32 codigo = 0, nome = 0, matricula = 0, empregado = 0, patrimonio = 0, recibo = 0,
            contrato = 0, ca = 0, literal = 0;
    char tipo = 0;        // 'E', 'F', 'I', 'P'
    char consumivel = 0;  // 'S', 'N' or 0
    Text text = Text::Literal;
    bool tempoShown = false;
    bool devolve = false;
};

class AlertTable : public QAbstractTableModel {
    Q_OBJECT
public:
    // Columns in the order of the table's fields.
    enum Column {
        Numero, Codigo, Tipo, Data, Matricula, VidaUtil, DtDevolver, Tempo, CA, Dataca,
        Observacao, DEVOLVE, PATRIMONIO, RECIBO, HORA, CONTRATO, VALOR, QUANTIDADE, Nome,
        Empregado, CONSUMIVEL, contador, ColumnCount
    };
    enum class Order { Numero, Codigo, Matricula, Data, CA, Dataca, DtDevolver };

    explicit AlertTable(QObject *parent = nullptr);

    // Building
    void clear();
    StringPool &pool() { return m_pool; }
    void append(Alert a); // gives it the next Numero
    int size() const { return int(m_rows.size()); }
    const Alert &at(int row) const { return m_rows.at(m_order.at(row)); }
    Alert &at(int row) { return m_rows[m_order.at(row)]; }
    void removeAt(int row);

    // The alert's text (Observacao), built from its parts.
    QString observacao(const Alert &a) const;
    QString text(const Alert &a, quint32 Alert::*field) const { return m_pool.at(a.*field); }

    // An alert can be ticked for write-off: a consumable whose text does not start
    // with "Teste" or "Aferi".
    bool canTick(const Alert &a) const;
    void toggleDevolve(int row);

    void setOrder(Order o);
    Order order() const { return m_orderKind; }

    // Model
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    static QString fieldName(int column);

    // Value of a field as stored (dates as QDate, numbers as numbers, empty as null).
    QVariant value(int row, int column) const;

private:
    void resort();

    QVector<Alert> m_rows;
    QVector<int> m_order; // view order over m_rows
    StringPool m_pool;
    Order m_orderKind = Order::Numero;
    int m_next = 1;
};

} // namespace tav::alerts
