#pragma once
// The stock of one item per storage location as the store corrects it: the rows
// of the kind's per-location table, the `PermiteLoc` parameter and the user's
// hidden locations deciding what may change. A typed quantity is saved as the
// change against the value shown, so a movement made meanwhile by another
// workstation is kept. None of this touches the catalogue total.
#include "data/ItemKind.h"
#include "stock/core/StockService.h"

#include <QSet>
#include <QSqlDatabase>
#include <QString>

namespace tav {

struct Session;

// What the window may do, from `PermiteLoc` and the user's hidden locations.
struct StockPerLocationPolicy {
    enum class Mode { Allowed, Locked, Unset }; // "S", "N", anything else
    Mode mode = Mode::Unset;
    QSet<QString> restricted; // locations hidden from the user, compared as the server does

    static Mode modeOf(const QString &permiteLoc);

    bool rowLocked(const QString &local) const;
    bool canInsert() const { return mode != Mode::Locked; }   // "Novo"
    bool canSave() const { return mode != Mode::Locked; }     // "Grava"
    bool canDelete(const QString &local) const { return mode != Mode::Locked && !rowLocked(local); }
    bool canOpenRegistry() const { return mode != Mode::Locked; }
    bool localEditable(const QString &local) const { return mode != Mode::Locked && !rowLocked(local); }
    bool quantityEditable(const QString &local) const { return localEditable(local); }
    bool noteEditable(const QString &local) const { return !rowLocked(local); }
    // On closing: "S" posts a pending edit; otherwise the user is asked, so an
    // edit is never lost without a word.
    bool postOnClose() const { return mode == Mode::Allowed; }
};

// An edit of one row as the window collected it.
struct StockPerLocationEdit {
    QString originalLocal; // the row's location as shown; empty for a new row
    bool isNew = false;
    QString local;         // the location chosen now
    double shown = 0;      // quantity shown when the edit began (0 for a new row)
    double typed = 0;      // quantity typed
    QString observa;
};

class StockPerLocation {
public:
    explicit StockPerLocation(QSqlDatabase db) : m_db(db), m_stock(db) {}

    enum class Outcome { Done, Denied, Empty, Duplicate, NotFound, Error };
    struct Result {
        Outcome outcome = Outcome::Error;
        QString error;
        bool ok() const { return outcome == Outcome::Done; }
    };

    StockPerLocationPolicy policy(const Session &s);
    // Saves a new row, or applies an edit of an existing one (the location, the
    // quantity as `typed - shown`, the note). Duplicate when the chosen location
    // already has a row for the item.
    Result grava(const ItemKind &kind, const QString &codigo, const StockPerLocationEdit &e,
                 const StockPerLocationPolicy &p);
    // Deletes the row, whatever its quantity; the total keeps its value.
    Result exclui(const ItemKind &kind, const QString &codigo, const QString &local,
                  const StockPerLocationPolicy &p);

    StockService &stock() { return m_stock; }

private:
    QSqlDatabase m_db;
    StockService m_stock;
};

} // namespace tav
