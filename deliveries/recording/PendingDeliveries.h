#pragma once
// What the delivery-by-employee windows read and correct besides recording: the list
// of pending rows and its filter, an item's history for an employee, the search by
// asset number, the CA correction and the edit of one pending row.
#include "data/Db.h"
#include "data/ItemKind.h"
#include "deliveries/recording/DeliveryRecorder.h"
#include "deliveries/rules/AvailableUnits.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTime>
#include <QVector>

namespace tav::deliveries {

struct PendingFilter {
    QString matricula, codigo, patrimonio, local; // each "%text%", upper-cased; empty: no test
    bool todas = true;
    QDate de, ate;
};

struct HistoryRow {
    double quantidade = 0;
    QDate data;
    QTime hora;
    QString tipo; // "Para imprimir   ", "Em poder        ", "Devol à imprimir", "Devolução       "
    QDate dtVenceCA;
    QString ca;
};

struct PendingRow {
    bool found = false;
    int contador = 0;
    QString matricula, codigo, patrimonio, recibo, ca, local;
    QDate data, dtDevolver, dtVenceCA;
    QTime hora;
};

class PendingDeliveries {
public:
    PendingDeliveries(QSqlDatabase db, const ItemKind &kind) : m_db(std::move(db)), m_kind(&kind) {}

    // Filtro: the pending rows (miscellaneous items: without a term) with the employee's
    // and the item's names, in the window's order. Columns: contador, DataEntrega, Hora,
    // Matricula, Nome, Codigo, Descricao, Recibo, Quantidade, CA, DtVenceCA, Patrimonio,
    // DtDevolver, Local, Contrato, Motivo.
    BuiltQuery filtroSql(const PendingFilter &f) const;
    db::Query filtro(const PendingFilter &f) const; // executed; inactive on an error

    // VerHistorico: pending, held, returns awaiting their term and returned, one UNION,
    // newest first. When the read fails, *error holds the database's message.
    QVector<HistoryRow> historico(const QString &matricula, const QString &codigo, QString *error = nullptr) const;

    // The search by asset number at a location: the unit's code, or why not.
    enum class AssetFound { Found, NotFound, NotAvailable };
    struct AssetSearch {
        AssetFound result = AssetFound::NotFound;
        QString codigo;
    };
    AssetSearch procuraPatrimonio(const QString &patrimonio, const QString &local) const;
    // Leaving the asset-number box: the code of the unit with that number, anywhere.
    AssetSearch codigoDoPatrimonio(const QString &patrimonio) const;

    // CA correction of the EPI window.
    enum class CaScope { Selected, SameCodeWithoutCA, SameCodeAll };
    // Rows changed; -1 on a database error.
    int corrigeCA(CaScope scope, int contador, const QString &codigo, const QString &ca, const QDate &validade) const;

    PendingRow linha(int contador) const;
    // AlteraRegistro: saves the edited fields of the row (date, time, receipt, return
    // date, asset number, CA); a changed asset number is claimed first. Refused when
    // the row left the table meanwhile or the new unit is taken.
    RecordResult alteraLinha(const PendingRow &edited) const;
    static QString rowGoneMessage();
    const ItemKind &kind() const { return *m_kind; }

private:
    QSqlDatabase m_db;
    const ItemKind *m_kind;
};

} // namespace tav::deliveries
