#pragma once
// The printouts of the voucher window, built from its lists: the three voucher
// lists ("RELAÇÃO DE VALES", grouped by employee with the employee's total in words)
// and the two receipts ("RECIBO DE VALES", with the asset block of a numbered unit,
// the total in words, the discount term and the signature), and the export of a list.
#include "platform/report/Report.h"
#include "platform/spreadsheet/Export.h"
#include "returns/vouchers/VoucherBook.h"
#include "shell/reporting/ReportHeader.h"

namespace tav::vouchers {

// The keys of the five reports in `isorelato` (window 73).
reporting::ReportKey chaveRelatorio(Lista lista);      // Relato, RelatoI, RelTodos
reporting::ReportKey chaveRecibo(bool reimpressao);    // Recibo, ReciboI

// A list report; *erro set when the list could not be read.
report::Report relacao(VoucherBook &book, const Filtro &f, Lista lista, QString *erro = nullptr);

// A receipt of one employee: the not-printed list (or, for a reprint, the printed
// one) of the filter, read now; contadores are the vouchers it prints.
struct Recibo {
    bool ok = false;
    report::Report report;
    QList<int> contadores;
    double total = 0;
    QString nome; // the employee's name, under the signature line
};
// termoDesconto: the text printed above the signature; empty prints none.
Recibo recibo(VoucherBook &book, const Filtro &f, bool reimpressao, const QString &termoDesconto);

// "$1,234.56" / "($1,234.56)": the totals of the printouts.
QString totalTexto(double v);

// The export of a list: title block (company, "Tavelmor", "RELAÇÃO DE VALES", the
// three filter lines), headings in row 7, one row per voucher from row 8. *erro set
// when the list could not be read.
sheet::ExportTable planilha(VoucherBook &book, const Filtro &f, Lista lista, const QString &empresa,
                            QString *erro = nullptr);

} // namespace tav::vouchers
