/*
 * Loads the employees into two parallel lists, texts and numbers, and turns a picked or typed text
 * back into one employee number. escolha searches only what the last carrega left, so the load has
 * to come first.
 */
#include "reports/custody/core/EmployeeChoices.h"

#include "data/Db.h"
#include "shell/reporting/ReportFilters.h"

#include <QVariant>

namespace tav::custody {

bool EmployeeChoices::carrega(QSqlDatabase db, Texto texto, QSqlError *error)
{
    m_textos.clear();
    m_matriculas.clear();
    db::Query q(db);
    // Matricula after the name: two employees of one name keep a fixed order.
    if (!q.run(QStringLiteral("SELECT Matricula, Nome FROM empregados ORDER BY Nome, Matricula"))) {
        if (error)
            *error = q.lastError();
        return false;
    }
    while (q.next()) {
        const QString matricula = q.value(0).toString();
        const QString nome = q.value(1).toString();
        m_matriculas << matricula;
        m_textos << (texto == Texto::Nome ? nome : matricula + QChar(' ') + nome);
    }
    return true;
}

EmployeeChoices::Escolha EmployeeChoices::escolha(const QString &text, int index) const
{
    Escolha e;
    if (reporting::ehTodos(text))
        return e;
    int k = -1;
    // index counts the "all" entry, so 3 points at m_textos.at(2). With equal names at entries 2
    // and 3 this keeps the second, where indexOf would return the first.
    if (index >= 1 && index <= m_textos.size() && m_textos.at(index - 1) == text)
        k = index - 1;
    else
        k = int(m_textos.indexOf(text));
    if (k < 0) {
        e.tipo = Escolha::NaoEncontrado;
        return e;
    }
    e.tipo = Escolha::Empregado;
    e.matricula = m_matriculas.at(k);
    return e;
}

} // namespace tav::custody
