#pragma once
// Every item of one kind (of one material type and storage location, compared
// exactly, letter case included) with the date, supplier and unit value of its last
// purchase: the catalogue in code order and the whole kind's last purchases, two
// statements in the caller's build.
#include "platform/report/Report.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/reporting/ReportWindow.h"

namespace tav::stockreports {

class UltimaCompra {
public:
    // TblItem: Codigo, Nome, Localizacao, tipo, Data, fornecedor, valor. Empty
    // tipoMaterial / localizacao: every one. False when a statement failed.
    static bool monta(reporting::ReportBuild &build, const ItemKind &kind, const QString &tipoMaterial,
                      const QString &localizacao, reporting::Linhas *out);
    static reporting::ReportKey chave();
    static report::Report relatorio(const reporting::Linhas &rows, const QString &linhaKind,
                                    const QString &linhaLocal, const QString &linhaTipo);
    static QVector<reporting::CampoDataset> camposExportacao();
};

} // namespace tav::stockreports
