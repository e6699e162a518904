#pragma once
// The look-up behind the registered-employees list (TForm74): employees with their
// main data, narrowed by a text typed against the sort column and by situation, read
// one page at a time.
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace tav {

struct RegisteredEmployee {
    QString matricula;
    QString nome;
    QString cpf;
    QString cargo;
    QString setor;
    QDate admissao;
    QString contrato;
    QDate demissao;
};

enum class Situacao { AtivosEDesligados, SomenteAtivos, SomenteDesligados, SomenteInativos };

class RegisteredEmployees {
public:
    explicit RegisteredEmployees(QSqlDatabase db) : m_db(std::move(db)) {}

    // The grid's fields in column order; the sort column is one of them.
    static const QStringList &fields();
    // The field a clicked column sorts by (anything unknown: "Nome").
    static QString sortFieldFor(const QString &field);
    // The column the typed text is searched in: the two dates search the name.
    static QString filterFieldFor(const QString &sortField);
    // The label beside the edit: "Filtrar -> " and the searched field.
    static QString labelFor(const QString &sortField);
    // The label as the window first shows it.
    static QString initialLabel() { return QStringLiteral("Filtrar - >Nome"); }

    // One page of the rows matching the typed text (upper-cased, "%" and "_" taken
    // literally, accents kept) and the situation, ordered by the sort column and then
    // the number. ok=false (and an empty page) when the read failed.
    QList<RegisteredEmployee> page(const QString &sortField, const QString &typed, Situacao situacao,
                                   int offset, int limit, bool *ok = nullptr) const;

private:
    QSqlDatabase m_db;
};

} // namespace tav
