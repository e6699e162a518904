#pragma once
// What the purchase windows read besides the invoice: the item panel, the item's open
// requisitions, its purchase history, the contract list and the CA look-up address.
#include "data/ItemKind.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace tav::purchases {

struct ItemInfo {
    bool found = false;
    QString codigo, nome, localizacao, dados, observacao;
    double quantidade = 0;
    double ultimoValor = 0; // UnitBase when above 0, else the last purchase price
};

struct OpenRequisition {
    int autoNumero = 0, numero = 0;
    QString fornecedor, nomeFornecedor, pedido;
    double qtdade = 0, qtdFornece = 0;
    QDate dtEntrega, dataFornece;
    int atraso = 0;
    double falta() const { return qtdade - qtdFornece; }
};

class PurchaseLookups {
public:
    explicit PurchaseLookups(QSqlDatabase db) : m_db(std::move(db)) {}

    ItemInfo item(const ItemKind &kind, const QString &codigo);
    // VerRequisitado: the item's request lines not yet supplied by their own supplier,
    // by expected date then supplier.
    QList<OpenRequisition> openRequisitions(const ItemKind &kind, const QString &codigo);
    // The order numbers of those lines whose supplier is `fornecedor`, in that order.
    static QStringList ordersOf(const QList<OpenRequisition> &open, const QString &fornecedor);

    // MostraCompras: the item's purchase lines, newest first; columns as `historyHeadings`.
    QVector<QVector<QVariant>> history(const ItemKind &kind, const QString &codigo);
    static QStringList historyHeadings(const ItemKind &kind);

    QStringList contracts();
    // numeros.LocalConsultaCA, else the public look-up page; only http(s) addresses.
    QString caLookupAddress(QString *why = nullptr);
    static QString defaultCaLookupAddress();

private:
    QSqlDatabase m_db;
};

} // namespace tav::purchases
