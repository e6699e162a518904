#pragma once
// Total stock against stock per location: for every item of one kind, the
// catalogue's counter beside the sum of its stock rows over every location, both
// rounded half-even to 4 decimals, and their difference; optionally each item's
// rows per location under it. One grouped join for the items, one statement for
// the location rows, in one build.
#include "platform/report/Report.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/reporting/ReportWindow.h"

#include <QHash>

namespace tav::stockreports {

struct FiltroEstoqueLocal {
    const ItemKind *kind = nullptr;
    QString tipoMaterial;        // empty: every type
    QString local;               // empty: every location; else only items with a row there
    bool somenteInconsistentes = false;
    bool sintese = false;        // no location rows
};

struct EstoqueLocalizado {
    // TblItem: Codigo, Nome, Quantidade, localizacao, QtLocal, QtDifere, unidade.
    reporting::Linhas itens;
    // Per item code (folded): Local, Quantidade, by location; only the chosen location.
    QHash<QString, QVector<report::Values>> locais;
};

class EstoqueLocal {
public:
    static bool monta(reporting::ReportBuild &build, const FiltroEstoqueLocal &f, EstoqueLocalizado *out);
    static reporting::ReportKey chave();
    static report::Report relatorio(const EstoqueLocalizado &e, const FiltroEstoqueLocal &f,
                                    const QString &textoTipo);
};

} // namespace tav::stockreports
