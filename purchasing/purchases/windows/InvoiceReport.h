#pragma once
// The printout "Nota" of one purchase invoice: header, the EPI, tool and
// miscellaneous-item lines with the units recorded under each, section totals and
// the invoice total as the window shows it.
#include "platform/report/Report.h"
#include "shell/reporting/ReportHeader.h"
#include "purchasing/purchases/core/PurchaseInvoice.h"

namespace tav::purchases {

reporting::ReportKey notaKey();

// Units keyed by item code, per kind, as PurchaseInvoice::units reads them.
struct InvoiceUnits {
    QHash<QString, QList<PurchaseInvoice::Unit>> epis, tools, misc;
};

report::Report buildNota(const NotaCompra &h, const InvoiceLines &lines, const InvoiceUnits &units);

} // namespace tav::purchases
