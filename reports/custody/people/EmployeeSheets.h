#pragma once
// The employees' record sheets: one block per employee, kept together on a page,
// with the registration data, sizes, the glasses box, the photo (an empty frame
// when there is none), the notes and the history. A name chosen prints every
// employee of that exact name.
#include "reports/custody/people/PeopleFilter.h"

#include "platform/report/Report.h"
#include "shell/reporting/ReportBuild.h"

namespace tav::custody {

class EmployeeSheets {
public:
    // One statement, ordered by name or by number.
    static bool le(reporting::ReportBuild &b, const PessoasFiltro &f, bool ordemNome, reporting::Linhas *out);
    // "Usa óculos" is ticked when Acuidade holds "S", as the employee registry writes it.
    static bool usaOculos(const QVariant &acuidade);
    static report::Report ficha(const reporting::Linhas &rows);
};

} // namespace tav::custody
