#pragma once
// Extra entries of one kind in a period (items back into stock outside a purchase),
// each with its item's name by a join, ordered by name and date, grouped by code; and
// the useful life registered for the items of one kind.
#include "platform/report/Report.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/reporting/ReportWindow.h"

namespace tav::stockreports {

class EntradasExtras {
public:
    // tblRetorno: data, codigo, nome, local, descricao, quantidade.
    static bool monta(reporting::ReportBuild &build, const ItemKind &kind, const QDate &de, const QDate &ate,
                      reporting::Linhas *out);
    static reporting::ReportKey chave();
    static report::Report relatorio(const reporting::Linhas &rows, const QString &linhaTipo,
                                    const QString &linhaPeriodo);
    static QVector<reporting::CampoDataset> camposExportacao();
};

class VidaUtil {
public:
    // Codigo, Nome, vidautil in name order.
    static bool monta(reporting::ReportBuild &build, const ItemKind &kind, const QString &tipoMaterial,
                      bool somenteMaiorQueZero, reporting::Linhas *out);
    static reporting::ReportKey chave();
    static report::Report relatorio(const reporting::Linhas &rows, const QString &textoTipo);
};

} // namespace tav::stockreports
