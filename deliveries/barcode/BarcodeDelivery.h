#pragma once
// The barcode delivery (TForm143) without widgets: the list of the delivery in
// progress (`TblCaptado`, kept in memory and in the order of `Nome`), the reads by
// item code and by asset number, the row-details panel and the recording pass.
//
//     BarcodeDelivery d(db);
//     const EmployeeLookup e = d.identifica(QStringLiteral("42"));        // "00000042"
//     ReadResult r = d.leCodigo(itemkind::epis(), QStringLiteral("7"), local, e.employee);
//     for (const Outcome &o : r.messages) show(o);
//     const PassResult p = d.registra(itemkind::epis(), context);        // one transaction per row
//
// Reading writes nothing: stock is checked, not reserved. The recording takes each
// row in its own transaction (location, employee, catalogue, stock, unit, pending
// row), lowers the stock below zero if need be and claims the row's unit, so a unit
// read on two workstations lands in one custody only.
#include "data/ItemKind.h"
#include "deliveries/rules/DeliveryRules.h"

#include <QDate>
#include <QSqlDatabase>
#include <QStringList>
#include <QTime>
#include <QVector>
#include <optional>

namespace tav::deliveries {

// One row of the list.
struct CaptadoRow {
    int id = 0;            // stable while the row lives (the grid's handle)
    QString codigo, nome;
    QChar tipo;
    QDate data;
    QTime hora;
    double quantidade = 1;
    QString patrimonio;
    QDate dataDevolucao;   // null: none given
    QString local;
    bool gravado = false;
    QString ca;
    QDate validade;        // null: none
};

// What an exit handler tells the window.
struct ReadResult {
    QList<Outcome> messages;
    bool added = false;
    bool clearField = true;               // false: the item field keeps its text
    QString fieldText;                    // the field's text when kept (padded code)
    std::optional<QString> local;         // the location box takes this value
    bool countersChanged = false;
    double qtEstoque = 0, nesteEnvio = 0, saldo = 0;
};

struct EmployeeLookup {
    QString matricula;       // the padded number, put back in the field
    bool stop = false;       // "00000000": nothing more
    bool accepted = false;   // found and not dismissed
    bool clearField = false; // the field and the labels are cleared
    EmployeeInfo employee;
    std::optional<Outcome> message;
};

// The row-details panel of one row.
struct RowPanel {
    int rowId = 0;
    QChar tipo;
    QString codigo;
    CaList cas;              // EPIs: the CA list; defaultIndex the row's CA or the first
    QString caBoxText;
    QStringList units;       // the free units offered, the row's own one last
    QString unitText;        // the unit box's text when the panel opens
    double others = 0;       // quantities of the other rows of the same code and kind
    double previous = 0;     // the row's quantity before the edit
};

struct RecordContext {
    QString matricula;       // the "Matricula" field
    QString motivo;
    QString usuario;         // PResponsa
    bool sopatri = false;
};

struct PassResult {
    int recorded = 0;
    QList<Outcome> messages; // in order
    bool stopped = false;    // "Quantidade deve ser 1 (uma)!" ended the pass
    bool employeeMissing = false;
};

class BarcodeDelivery {
public:
    explicit BarcodeDelivery(QSqlDatabase db) : m_db(std::move(db)) {}

    // The list, in the order of Nome (rows of the same name in reading order).
    const QVector<CaptadoRow> &rows() const { return m_rows; }
    int indexOf(int rowId) const;
    void clear() { m_rows.clear(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    void removeRow(int rowId);
    // Sum of quantidade of the rows of that code and kind.
    double nesteEnvio(const QString &codigo, QChar tipo) const;
    bool hasUnit(QChar tipo, const QString &patrimonio) const;
    // A quantity typed in the grid or the panel: refused unless above 0.
    Outcome alteraQuantidade(int rowId, double quantidade);
    static QString quantidadeInvalida();

    // The employee's foreman and photo, shown beside the employee.
    QString encarregado(const QString &matricula) const;
    QByteArray foto(const QString &matricula) const;

    // Edit3Exit. The dismissed and unknown employee get the 3-second box.
    EmployeeLookup identifica(const QString &text) const;

    // Edit2Exit in the two read modes. `localBox` is the location box's value,
    // `employee` the employee identified (the text of Edit3 in its matricula).
    ReadResult leCodigo(const ItemKind &kind, const QString &text, const QString &localBox,
                        const EmployeeInfo &employee);
    ReadResult lePatrimonio(const ItemKind &kind, const QString &text, const QString &localBox);

    // SMDBGrid1DblClick. ok false (and *error) when the free-unit query fails.
    RowPanel abrePainel(int rowId, const QString &localBox, bool *ok = nullptr, QString *error = nullptr) const;
    // XDBNumEdit1Exit: the new quantity at the row's location against the other rows;
    // refused, the row keeps panel.previous.
    Outcome verificaQuantidade(const RowPanel &panel, double quantidade);
    // SpeedButton3Click with the answer given; the unit box ends empty either way.
    Outcome verificaPatrimonioDigitado(const ItemKind &kind, const QString &answer) const;
    // "Fecha": caIndex the CA picked (-1: none picked, the default entry).
    void fechaPainel(const RowPanel &panel, const QString &unitText, const QDate &devolucao, int caIndex);
    // The panel's own close: only the asset number.
    void fechaMoldura(const RowPanel &panel, const QString &unitText);

    // GravaFerramentas / GravaEPIs / GravaItensDiversos: the rows of `kind`.
    PassResult registra(const ItemKind &kind, const RecordContext &context);

    // Texts of the window.
    static QString textoEntregas(int n); // "Entregas de n ao empregado!"
    static QString textoPendencia();

    // Appends a row as a read does (for callers that build a list directly).
    int append(CaptadoRow row);

private:
    // One unit more of a read item in the list when total (what the read is weighed
    // against) holds it; the counters show shown, this list and the location's s.
    void admitOne(ReadResult *r, const ItemKind &kind, const ItemInfo &item, const QString &codigo,
                  const QString &patrimonio, double s, double total, double shown);
    bool recordRow(const ItemKind &kind, const CaptadoRow &row, const RecordContext &context,
                   const EmployeeInfo &employee, QString *message);
    void sort();

    QSqlDatabase m_db;
    QVector<CaptadoRow> m_rows;
    int m_nextId = 1;
};

} // namespace tav::deliveries
