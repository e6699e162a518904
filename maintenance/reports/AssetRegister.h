#pragma once
// The asset register: the numbered units of one kind with the status and holder the
// unit-status rule computes, and the holder's position, contract, sector,
// management, supervisor and foreman. One listing over every unit's computed status
// joined to the employees; printed as one of nine groupings or exported.
#include "data/ItemKind.h"
#include "platform/report/Report.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

namespace tav::maintenance {

// In the order of the option list.
enum class AssetGrouping { Codigo, Empregado, Cargo, Contrato, Setor, Gerencia, Supervisor, Encarregado, NomeItem };
const QStringList &assetGroupingCaptions();

struct AssetFilter {
    const ItemKind *kind = &itemkind::tools();
    bool todosItens = true;   // "Para todos os itens"
    QString codigo;           // the single item when todosItens is off
    QString tipoMaterial = QStringLiteral("Todos os tipos de material");
    AssetGrouping grouping = AssetGrouping::Codigo;
    // The status boxes, in the window's order: "Em uso", "Reservada", "À disposição",
    // "Em manutenção", "Irrecuperável", "Venda (caso itens diversos)".
    bool status[6] = {true, true, true, true, true, true};
    bool comPatrimonio = true; // "Itens com patrimônio identificados"
};

struct AssetRow {
    int numero = 0;
    QString codigo, patrimonio, status, matricula, observa, nomeItem;
    QString nome, cargo, contrato, setor, turma, supervisores, encarregado;
    QDate data;
    QString descricao, garantia;
};

class AssetRegister {
public:
    explicit AssetRegister(QSqlDatabase db) : m_db(std::move(db)) {}

    // Filtra: the listing, in Numero order (catalogue by code, units by asset number).
    QVector<AssetRow> filtra(const AssetFilter &f) const;
    // The grouping's order, before a print or an export.
    static void sort(QVector<AssetRow> &rows, AssetGrouping g);

    // The report of the grouping ("Relato", "Matricula", ... as named in isorelato).
    static QString reportName(AssetGrouping g);
    static report::Report buildReport(const QVector<AssetRow> &rows, AssetGrouping g, const QString &tipoMaterial);

    // The export: 10 columns for miscellaneous items, 14 for tools and EPIs.
    static QStringList exportHeadings(const ItemKind &kind);
    static QVector<QVariant> exportRow(const AssetRow &r, const ItemKind &kind);

    QStringList materialTypes() const; // tipomaterial.Tipo by Tipo; empty on a failure
    std::optional<QString> itemName(const ItemKind &kind, const QString &codigo) const;

private:
    QSqlDatabase m_db;
};

} // namespace tav::maintenance
