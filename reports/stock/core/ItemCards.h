#pragma once
// The item card: the registry card of one item, or of every item of a kind in name
// order: its values in a fixed order (the misc items' columns under the same
// names), both memos growing, the photo stretched to its frame and a Code 39 of the
// code. The card carries no company name or logo; its title is the kind's.
#include "platform/report/Report.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/reporting/ReportWindow.h"

#include <QImage>

namespace tav::stockreports {

class FichaItem {
public:
    // todos: every item of the kind; else the item of codigo (none when empty).
    static bool monta(reporting::ReportBuild &build, const ItemKind &kind, bool todos, const QString &codigo,
                      reporting::Linhas *out);
    static reporting::ReportKey chave(const ItemKind &kind);
    static QString titulo(const ItemKind &kind); // "FICHA DE FERRAMENTA", ...
    static report::Report relatorio(const reporting::Linhas &rows, const ItemKind &kind);
};

// An item's picture as the catalogue stores it: the image itself, or the name of a
// picture file (as the importer may write it). A null image when neither loads.
QImage imagemItem(const QByteArray &foto);

} // namespace tav::stockreports
