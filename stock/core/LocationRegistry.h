#pragma once
// The storage-location registry: names in `localizacao`, referenced by name from
// every per-location and movement row. A rename carries the new name into every
// table that stores it, in the same transaction as the rename itself; a delete is
// refused while any row still refers to the name.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace tav {

struct Session;

// A table column that stores a location name.
struct LocationColumn {
    QString table;
    QString column;
};

namespace locations {
// Every column the rename carries the new name into, in the order it runs.
const QList<LocationColumn> &renamedColumns();
// Every column the delete guard looks at (all of the above but the catalogues'
// default location, which the delete clears, and the users' hidden-location list).
const QList<LocationColumn> &guardedColumns();
// The catalogues' default location, cleared when a location is deleted.
const QList<LocationColumn> &clearedOnDelete();
} // namespace locations

// What the logged user may do in the registry.
struct LocationAccess {
    bool canAddDelete = false;    // "Novo" and "Exclui"
    bool canEditNames = false;    // the name field, before the per-row rules
    bool userRowFound = false;
};

class LocationRegistry {
public:
    explicit LocationRegistry(QSqlDatabase db) : m_db(std::move(db)) {}

    enum class Outcome {
        Done,       // recorded
        Unchanged,  // nothing to do (same name, exactly)
        Denied,     // the user may not change this location
        Empty,      // no name
        Duplicate,  // another location already has the name
        NotFound,   // the location is gone (removed by another workstation)
        InUse,      // the delete guard found a reference
        Error       // the database failed; nothing was changed
    };
    struct Result {
        Outcome outcome = Outcome::Error;
        QString existing; // Duplicate: the name of the row that has it
        QString where;    // InUse: table.column holding the reference
        QString error;    // Error: the database's message
        bool ok() const { return outcome == Outcome::Done || outcome == Outcome::Unchanged; }
    };

    // Every location name, sorted by name.
    QStringList locais(QString *error = nullptr);
    // True when `permiteloc` hides `local` from `usuario` (so he may not change it).
    // A failed read counts as restricted.
    bool restrito(const QString &usuario, const QString &local);
    // The locations hidden from `usuario`.
    QStringList ocultos(const QString &usuario);

    // The registry's state for the session: a user row with VerCadastD "N", or no
    // user row at all outside the default session and below level "A", is locked.
    LocationAccess acesso(const Session &s);
    // May the name field edit `local` (empty: no current row)? The access above,
    // the row's `permiteloc`, and the session's VerCadast.
    bool nomeEditavel(const Session &s, const QString &local);

    Result adiciona(const Session &s, const QString &nome);
    // Renames `antigo` to `novo` and carries the new name into every table, in one
    // transaction; a case-only change is a rename; a name another location has is
    // refused and moves nothing.
    Result renomeia(const Session &s, const QString &antigo, const QString &novo);
    // The delete guard on its own: InUse (with where), Done when free, Error when a
    // guard could not be read.
    Result verificaUso(const QString &nome);
    // Deletes a location no row refers to, clearing the catalogues' default
    // location; the guard runs again inside the transaction.
    Result exclui(const Session &s, const QString &nome);

private:
    bool guardIn(const QString &nome, Result *r);
    QSqlDatabase m_db;
};

} // namespace tav
