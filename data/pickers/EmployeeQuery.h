#pragma once
// The look-up behind the employee picker: employees by a part of one column, with the
// number of overdue items each one holds.
#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

namespace tav {

struct EmployeeRow {
    QString matricula;
    QString nome;
    QString cargo;
    QString setor;
    int vencido = 0; // 0 while the count is off
};

enum class OverdueFilter { OnlyOverdue, OnlyNotOverdue, All };

struct EmployeeFilter {
    QString text;                           // searched in the sort column
    QString sortColumn = QStringLiteral("Nome");
    bool showDismissed = false;             // "Mostra demitidos"
    bool showInactive = false;              // "Mostra inativos"
    bool countOverdue = false;              // "Mostra quantidade de itens vencidos"
    OverdueFilter overdue = OverdueFilter::All;
};

class EmployeeQuery {
public:
    explicit EmployeeQuery(QSqlDatabase db);

    // "matricula", "Nome", "Cargo", "Setor": the columns a list can be sorted and searched by.
    static const QStringList &sortColumns();
    // The sort column for a clicked column; anything else (the count) sorts by name.
    static QString sortColumnFor(const QString &field);

    // Counts every employee's overdue items with one grouped query per custody table
    // (envioepi, envioferramenta, saidainsumos) and keeps them: per row, a return date
    // on or before today counts one and a useful life ended on or before today another.
    // A failing table adds nothing. Returns false when any table failed.
    bool loadOverdueCounts(const QDate &today);
    bool overdueLoaded() const { return m_loaded; }
    int overdueCount(const QString &matricula) const;

    // The employees matching the filter, ordered by the sort column; empty on failure.
    // With countOverdue the kept counts are used (loaded first when not yet).
    QList<EmployeeRow> list(const EmployeeFilter &filter);

    // The window's way: every employee read once (four short columns and the two
    // flags), then each keystroke filters and sorts those rows in memory, comparing as
    // the server does (case and accents ignored). False when the read failed.
    bool loadRoster();
    bool rosterLoaded() const { return m_rosterLoaded; }
    QList<EmployeeRow> filterRoster(const EmployeeFilter &filter);

    // The comparison key of a text as the server's collation sees it.
    static QString collationKey(const QString &text);

private:
    struct RosterRow {
        EmployeeRow row;
        bool dismissed = false;
        bool inactive = false;
        QString keys[4]; // collation keys of matricula, Nome, Cargo, Setor
    };
    static QString key(const QString &matricula);
    bool keep(const EmployeeFilter &f, EmployeeRow &r) const;

    QSqlDatabase m_db;
    QHash<QString, int> m_counts;
    bool m_loaded = false;
    QVector<RosterRow> m_roster;
    bool m_rosterLoaded = false;
};

} // namespace tav
