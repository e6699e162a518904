#pragma once
// The small lists other rows hold by text: position groups, positions, supervisors,
// sectors, foremen, managements, shifts, contracts, reasons, kinds of use, material
// types, units and owners. One description per list says what its window edits and
// which columns elsewhere hold its values; one domain class does the rest for all.
//
// A renamed value is carried, and a deleted value cleared, as ONE transaction with
// the list row first (the key-change runner for a rename), so a refused rename or a
// failure midway moves nothing.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace tav::org {

struct ListColumn {
    QString name;
    int width = 0;     // 0: no limit (memo)
    QString caption;   // label of the edit
    QString heading;   // grid title (the caption when empty)
    bool upper = false;
    bool memo = false;
    bool inGrid = true;
};

// A column elsewhere that holds the list's values, with an optional kind condition.
struct Holder {
    QString table;
    QString column;
    QString kindColumn;
    QString kindValue;
    bool operator==(const Holder &o) const = default;
};

struct CleanUp {
    enum Action { Clear, Delete };
    Holder holder;
    Action action = Clear;
};

enum class ListImport { None, Contracts, Owners };

struct ListDescription {
    QString window;        // designer name, also the objectName
    QString caption;
    QString heading;
    QString table;
    QString nameColumn;    // the value other rows hold
    QString keyColumn;     // the row's identity: the name, or `id` for owners
    QString orderColumn;
    QString dataset;       // the data module's dataset of the table
    QList<ListColumn> columns;
    QList<Holder> carries; // a renamed value moves here
    QList<CleanUp> cleanUps;
    QString question;      // "Deseja realmente apagar ..." before the value
    QString questionColumn;// the value shown in the question (the name when empty)
    bool email = false;
    bool enterMoves = true;
    bool gridEditable = false;
    bool ownerNameCheck = false;
    ListImport import = ListImport::None;
    QString focusColumn;   // where "Novo" puts the focus (the first column when empty)
    QString note;          // a line under the grid

    const ListColumn *column(const QString &name) const;
    bool nameIsKey() const { return keyColumn.compare(nameColumn, Qt::CaseInsensitive) == 0; }
};

// Every list, by window name.
const QList<ListDescription> &listDescriptions();
const ListDescription *listDescription(const QString &window);

struct ListRow {
    QVariant key;
    QVariantMap values; // column name -> value, every column of the description
};

class ListRegistry {
public:
    enum class Outcome { Done, Unchanged, Duplicate, NotFound, Empty, Error };
    struct Result {
        Outcome outcome = Outcome::Error;
        QString error;      // the database's text for the user
        QVariant key;       // the row written, or the row that already has the value
        qint64 rowsMoved = 0;
    };

    ListRegistry(QSqlDatabase db, const ListDescription &d) : m_db(db), m_d(d) {}
    const ListDescription &description() const { return m_d; }

    // Every row of the list in its order.
    QList<ListRow> rows(QString *error = nullptr) const;

    // A new row; an empty name is not stored. A name the list has already: Duplicate
    // with the key of that row.
    Result insert(const QVariantMap &values);
    // The other columns of a row (not the name when it is the key).
    Result update(const QVariant &key, const QVariantMap &values);
    // The name changes and every holder with it, in one transaction (list row first).
    // An empty old name or the same name: Unchanged, nothing moves. A name another
    // row has: Duplicate, nothing moves.
    Result rename(const QString &oldName, const QString &newName);
    // The clean-ups and the row itself, in one transaction (list row first).
    Result remove(const QVariant &key);

    // Showing the window: the values the holders have and the list lacks are added,
    // each once, by one statement (contracts from the employees, owners from the items;
    // the owners under a named lock, as their name has no unique key). Returns how many.
    qint64 importMissing(QString *error = nullptr);

    // Owners: the id of the owner with that name, or an invalid value.
    QVariant ownerByName(const QString &name) const;

    // Test hook: called after each statement of a rename or a delete; false makes it
    // fail there (and roll back).
    void setAfterStatement(std::function<bool(int)> hook) { m_after = std::move(hook); }

private:
    QSqlDatabase m_db;
    ListDescription m_d;
    std::function<bool(int)> m_after;
};

} // namespace tav::org
