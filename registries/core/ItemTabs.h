#pragma once
// The other tabs of the item registry for the current item: who holds it, its
// purchases with their total, its open requisitions (the data module's requisition
// figures), the composition of numbered tools and the calibrations or tests. Each
// list is one statement, read again when the current item changes.
#include "registries/core/RegistryKind.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QTime>
#include <QVariant>
#include <QVector>
#include <memory>

namespace tav::dm {
class Dataset;
}

namespace tav::registry {

struct Holder {
    QString matricula, nome, patrimonio;
    QDate data;
    QTime hora;
    double quantidade = 0;
    QVariant numeroresp; // null for reserved rows awaiting a term
};

struct Purchase {
    QString notaFiscal, fornecedor, nomeFornece, pedido, ca, fabricante, local;
    QDate data, dataca;
    double qtdade = 0, valUnitario = 0;
};

struct Requisition {
    int autoNumero = 0, numero = 0;
    QString codigo, tipo, pedido, fornecedor, nomeFornecedor, observacao;
    double qtdade = 0, qtdFornece = 0;
    QDate dtEntrega, dataFornece;
    int atraso = 0;
    QString recebido; // "S" / "N"
};

struct Component {
    int contador = 0;
    QString codigo, patrimonio, coditem, item, patitem = QStringLiteral("N/C"), mostraTermo = QStringLiteral("S");
    double quantidade = 0;
};

struct Calibration {
    qint64 rid = 0; // 0: new
    QString codigo, patrimonio, reponsavel, observacao;
    QDate dataIda, data, dataPrevista;
    QTime horaIda, hora;
};

class ItemTabs {
public:
    ItemTabs(QSqlDatabase db, const RegistryKind &kind);
    ~ItemTabs();

    // AtualizaCompra's lists.
    QList<Holder> holders(const QString &codigo, QString *error = nullptr);
    QList<Purchase> purchases(const QString &codigo, double *total, QString *error = nullptr);
    // The lines not fully received, with QtdFornece, DataFornece, Atraso (signed days
    // to the delivery date) and Recebido from the data module's requisition rule.
    QList<Requisition> openRequisitions(const QString &codigo, QString *error = nullptr);

    // Composition of a numbered tool.
    QList<Component> components(const QString &codigo, const QString &patrimonio, QString *error = nullptr);
    bool saveComponent(Component &c, QString *error = nullptr);
    bool deleteComponent(int contador, QString *error = nullptr);
    // "Gerar a partir de outro", one transaction: a component of the destination with
    // the same coditem (the same Item when coditem is empty) takes the origin's name,
    // quantity and term flag; the others are added. clearFirst empties the destination.
    bool copyComposition(const QString &codigo, const QString &origem, const QString &destino, bool clearFirst,
                         QString *error = nullptr);
    // The name of a component code in the kind's catalogue; null when it is not there.
    QString toolName(const QString &codigo);
    QStringList assetNumbers(const QString &codigo);

    // Calibrations (tools) or tests (EPIs) of the item.
    QList<Calibration> calibrations(const QString &codigo, QString *error = nullptr);
    // A row with the same unit and departure date ("Registro já criado. Reposicionando!").
    qint64 findCalibration(const QString &codigo, const QString &patrimonio, const QDate &dataIda);
    bool saveCalibration(Calibration &c, QString *error = nullptr);
    bool deleteCalibration(qint64 rid, QString *error = nullptr);

    // Statements run by the last call (for the benchmark's print).
    qint64 statementsOfLastRefresh() const { return m_lastStatements; }

private:
    QSqlDatabase m_db;
    const RegistryKind &m_kind;
    std::unique_ptr<dm::Dataset> m_requisitions;
    QString m_reqCodigo;
    qint64 m_lastStatements = 0;
};

} // namespace tav::registry
