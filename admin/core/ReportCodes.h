#pragma once
// The report codes (`isorelato`): the catalogue of the system's reports, added where
// a report is missing, and the numbering that gives every row without a code the
// next "REL-nnnn" of this opening (counted from 1 over the uncoded rows only, so a
// code may repeat one already given, as the administrator may also type). Both run
// in one transaction at every showing of the codification window.
#include "platform/report/Report.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace tav {
struct Session;
}

namespace tav::admin {

struct CatalogueEntry {
    int numero = 0;
    QString nome;
    QString titulo;
};

// The 158 reports, in catalogue order.
const QList<CatalogueEntry> &reportCatalogue();

class ReportCodes {
public:
    explicit ReportCodes(QSqlDatabase db) : m_db(std::move(db)) {}

    struct Organised {
        bool ok = false;
        int added = 0; // catalogue rows added
        int coded = 0; // rows given a code
        QString error;
    };
    Organised organiza();

    // "RELAÇÃO DE RELATÓRIOS DO SISTEMA", with the header rule of window 149. When
    // its read fails, *error holds the database's message and the report is empty.
    report::Report relatorio(const Session &session, QString *error = nullptr) const;

private:
    QSqlDatabase m_db;
};

} // namespace tav::admin
