#pragma once
// What a code field of the authorized modifications finds: an employee by his number
// or an item of one kind by its code, with the values the field shows beside it.
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace tav {
struct ItemKind;
}

namespace tav::authorized {

enum class CodeKind { None, Employee, Tool, Epi, Misc };

// The item kind of a code kind; nullptr for None and Employee.
const ItemKind *itemKindOf(CodeKind kind);
// "F", "E", "I"; empty for the others.
QString letterOf(CodeKind kind);

struct FoundCode {
    QString codigo;      // as stored (Matricula or Codigo)
    QString nome;
    QString contrato;    // employees: their Contrato
    double quantidade = 0; // items: the catalogue's Quantidade
    QByteArray foto;     // employees, only when asked for
};

// The padding of every code field: "0" on the left up to 8 characters, a longer
// text as typed, an empty one "00000000".
QString padCode(const QString &typed);

// Looks the code up in the registry of its kind; nothing for None, for a code not
// registered or a failed read (the field then clears itself, as for a missing code).
std::optional<FoundCode> lookupCode(const QSqlDatabase &db, CodeKind kind, const QString &code,
                                    bool withPhoto = false);

} // namespace tav::authorized
