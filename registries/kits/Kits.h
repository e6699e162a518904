#pragma once
// Kits: named standard sets of tools, EPIs (single EPIs or EPI groups) and misc
// items. This is the kit data the deliveries, terms and the employee registry read:
//
//   - the kit list is `kitferramentas` by `Kit`; a kit's lines are the rows of
//     `descricaokit` (tools), `kit_epi` (EPIs) and `kit_insumos` (misc items) whose
//     `NomeKit` is the kit name;
//   - a line is keyed by kit, code and, for EPIs, `tipo`: NULL for a single EPI,
//     "G" for an EPI group (resolved per employee by organisation/EpiGroups);
//   - renaming a kit changes these four tables only (one transaction); the names
//     other tables hold (the employee's linked kit, term registers) stay.
//
// No widgets: the kits window and later subsystems call it.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace tav::kits {

enum class Kind { Ferramenta, EPI, Insumo };

// A list-box entry: the 8-character code, a blank, the name; a group ends with
// " (GRUPO)".
struct Entry {
    QString codigo;
    QString nome;
    bool grupo = false;
    QString text() const;
    static Entry parse(const QString &text); // the first 8 characters are the code
};

struct Lists {
    QList<Entry> left;  // items of the kind not in the kit (filtered)
    QList<Entry> right; // the kit's lines of the kind
};

// A kit line with its values (unit value of the item or group, TotalKit = value ×
// quantity; 0 when the item is gone).
struct Line {
    QString nomeKit;
    QString codigo;
    QString nome;
    double quantidade = 0;
    bool grupo = false;
    double valor = 0;
    double totalKit = 0;
};

struct Result {
    enum Outcome { Done, NoKit, NotAllowed, NotFound, Duplicate, Failed };
    Outcome outcome = Failed;
    QString error;
    bool ok() const { return outcome == Done; }
};

// The word of the kind as the session holds it ("Ferramenta", "EPI", "Insumo").
QString word(Kind kind);

class Kits {
public:
    explicit Kits(QSqlDatabase db) : m_db(std::move(db)) {}

    QStringList names(QString *error = nullptr);
    bool exists(const QString &kit);

    // MontaKit: the filter (trimmed, upper-cased, "%" and "_" literal) matched
    // anywhere in the upper-cased name. Two statements.
    Lists montaKit(Kind kind, const QString &kit, const QString &filter, QString *error = nullptr);
    // The quantity of a line; -1 when there is none.
    double quantity(Kind kind, const QString &kit, const Entry &entry);

    // Add and remove lock the kit row and look the line up again under it; `allowed`
    // is the user's right for the kind (HabFerr, HabEPI, HabInsumos "S").
    Result add(Kind kind, const QString &kit, const Entry &entry, double quantidade, bool allowed);
    Result remove(Kind kind, const QString &kit, const Entry &entry, bool allowed);

    // A new kit (upper case); Duplicate when the name is used ("Kit já cadastrado").
    Result create(const QString &kit);
    // "Altera" and a rename through the name field: the kit row first (Duplicate
    // when the new name is used, nothing changed), then the three line tables.
    Result rename(const QString &from, const QString &to);
    // "Excluir": the three line tables and the kit row, whatever the rights.
    Result removeKit(const QString &kit);

    // Lines of one kit (or every kit when kit is empty), by kit and code or name,
    // joined to the catalogue (lines of items that are gone are left out).
    QList<Line> lines(Kind kind, const QString &kit, bool byName, QString *error = nullptr);
    // TFrmDescKit: every line of the kit, also those whose item is gone (empty name, 0).
    QList<Line> allLines(Kind kind, const QString &kit, QString *error = nullptr);

private:
    QSqlDatabase m_db;
};

} // namespace tav::kits
