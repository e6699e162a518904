#pragma once
// The shared datasets of the main program: one per table (two for a few), opened in
// the declared order over the main connection, with the save rules, posting-error
// handlers and calculated fields attached.
#include "data/module/Dataset.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <functional>

namespace tav::dm {

struct DatasetDecl {
    const char *name;
    const char *table;
    const char *dataSource; // "" when windows do not bind to it
    const char *order;      // column list
    const char *master;     // "" when it follows no master
    const char *detailColumns;
    const char *masterColumns;
    const char *calculated; // "name:type" list
    const char *lookups;    // "name:type" list
};

// The handle windows bind to (`DSEmpregado`, ...): names the dataset it shows.
class DataSource : public QObject {
    Q_OBJECT
public:
    DataSource(const QString &name, Dataset *ds, QObject *parent) : QObject(parent), m_ds(ds) { setObjectName(name); }
    Dataset *dataset() const { return m_ds; }

private:
    Dataset *m_ds;
};

class DataModule3 : public QObject {
    Q_OBJECT
public:
    explicit DataModule3(QSqlDatabase db, QObject *parent = nullptr);
    ~DataModule3() override;
    // The program's one module (the last one made), for windows that bind to it.
    static DataModule3 *current();

    static const QVector<DatasetDecl> &declarations();

    // Opens every dataset in the declared order; fetches no row. On failure names the
    // dataset that did not open.
    bool open(QString *error = nullptr, QString *failedDataset = nullptr);
    void close();

    Dataset *dataset(const QString &name) const;         // exact component name
    DataSource *dataSource(const QString &name) const;
    const QList<Dataset *> &datasets() const { return m_list; }
    QSqlDatabase database() const { return m_db; }

    // The write-through and re-read after a post or delete (already done by the
    // dataset itself; kept for windows that post outside it).
    bool atualizaTabela(Dataset &ds);
    // An EPI without CA takes the CA, validity and manufacturer of its purchase whose
    // CA date is today or later and nearest to today.
    void atualizaValidadeCA();

    // The status fields of the numbered-unit datasets come from the unit-status domain
    // class; it is wired here once, for all six datasets.
    using UnitStatusHook = std::function<void(Dataset &, int first, int last, char kind)>;
    void setUnitStatusHook(UnitStatusHook hook) { m_unitStatus = std::move(hook); }
    const UnitStatusHook &unitStatusHook() const { return m_unitStatus; }

private:
    void declare();
    void attachRules();
    void attachCalculated();
    Dataset *ds(const char *name) const { return dataset(QString::fromLatin1(name)); }

    QSqlDatabase m_db;
    QList<Dataset *> m_list;
    QHash<QString, Dataset *> m_byName;
    QHash<QString, DataSource *> m_sources;
    UnitStatusHook m_unitStatus;
    bool m_inCaRefresh = false;
};

} // namespace tav::dm
