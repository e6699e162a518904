#pragma once
// The "Todos os Empregados" list of the custody reports: its first entry means every
// employee, then one entry per registered employee in the order of names, and beside
// the entries the employee numbers in the same order, so entry k (from 1) belongs to
// the k-th number. Each window says how an entry reads (the number and the name, or
// the name alone). A typed text is one of the entries, "all", or nobody.
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

namespace tav::custody {

class EmployeeChoices {
public:
    enum class Texto { MatriculaNome, Nome };

    static QString todos() { return QStringLiteral("Todos os Empregados"); }

    // Reads `empregados` by name in one statement. False (and *error) when it failed:
    // the list then holds only the "all" entry.
    bool carrega(QSqlDatabase db, Texto texto, QSqlError *error = nullptr);

    // The entries after the "all" entry, for reporting::preencheLista.
    const QStringList &textos() const { return m_textos; }
    const QStringList &matriculas() const { return m_matriculas; }
    int size() const { return int(m_matriculas.size()); }

    struct Escolha {
        enum Tipo { Todos, Empregado, NaoEncontrado } tipo = Todos;
        QString matricula; // Empregado only
    };
    // What the list's text means. index is the list's entry last chosen (0 the "all"
    // entry, -1 none): it decides between entries of the same text (two employees of
    // one name) while the text is still that entry's. Otherwise the first entry of
    // the text; a text beginning with "Todos" is every employee.
    Escolha escolha(const QString &text, int index = -1) const;

private:
    QStringList m_textos;
    QStringList m_matriculas;
};

} // namespace tav::custody
