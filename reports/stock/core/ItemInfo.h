#pragma once
// Item information: for one item, what came in (purchased, extra entries, returned)
// and what went out (delivered under a term, in maintenance, irrecoverable, waiting
// for its term, sold), over all time or a period, beside the catalogue's own stock
// counter. The two sides are shown, never subtracted. The figures come from the
// kind's movement sources narrowed to the code, in one build.
#include "reports/stock/core/MovementSources.h"

#include <QByteArray>

namespace tav::stockreports {

struct InfoItem {
    double compradas = 0, extra = 0, devolvidas = 0, entradas = 0;
    double entregues = 0, manutencao = 0, irrecuperaveis = 0, aEnviar = 0, venda = 0, saidas = 0;
    double emEstoque = 0; // the catalogue's Quantidade
};

class InformacoesItem {
public:
    // periodo false: every date. False when a statement failed (the build is over).
    static bool calcula(reporting::ReportBuild &build, const ItemKind &kind, const QString &codigo, bool periodo,
                        const QDate &de, const QDate &ate, InfoItem *out);
    // The item's picture as stored (bytes, or the name of a picture file).
    static QByteArray foto(QSqlDatabase db, const ItemKind &kind, const QString &codigo);
};

} // namespace tav::stockreports
