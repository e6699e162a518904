#pragma once
// A table read on demand: declared fields, an order, an optional master, one current
// row shared by every window, an edit buffer and the events the save rules hang on.
// Rows come in pages by keyset over the order (ending with the key or `rid`); what
// is re-read after a save is what is loaded, never the whole table.
#include "data/module/Schema.h"

#include <QAbstractTableModel>
#include <QBitArray>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QVariant>
#include <QVector>
#include <functional>

namespace tav::dm {

enum class FieldKind { Stored, Calculated, Lookup };
enum class FieldType { Text, Integer, Float, Money, Date, Time, DateTime, Memo, Blob };

struct FieldDef {
    QString name;
    FieldKind kind = FieldKind::Stored;
    FieldType type = FieldType::Text;
    int width = 0;
    bool blob = false;     // read only on request
    QString heading;       // grid heading (the name when empty)
    QString displayFormat; // "dd/MM/yyyy", "HH:mm", "0.00", "money"
    QString editMask;
    int selectIndex = -1;  // position in the page statement, stored fields only
};

struct Row {
    QVector<QVariant> values; // one per field
    QVector<QVariant> key;    // key columns as read (identity for updates and deletes)
    QBitArray blobLoaded;
};

enum class State { Inactive, Browse, Edit, Insert };

// What a before-post handler decided.
enum class PostGuard { Continue, Cancel, Abort };
// What post() did.
enum class PostResult { Posted, Cancelled, Aborted, Failed };

class Dataset : public QObject {
    Q_OBJECT
public:
    Dataset(QSqlDatabase db, const QString &name, const QString &table, QObject *parent = nullptr);

    const QString &name() const { return m_name; }
    const QString &tableName() const { return m_table; }
    QSqlDatabase database() const { return m_db; }

    // Declaration, before open().
    void setOrder(const QStringList &columns);
    void addCalculated(const QString &field, FieldType type, int width = 0, FieldKind kind = FieldKind::Calculated);
    void setMaster(Dataset *master, const QStringList &detailColumns, const QStringList &masterColumns);
    Dataset *master() const { return m_master; }
    void setPageSize(int rows) { m_pageSize = qMax(1, rows); }
    // A condition every read adds, with its bound values, asked anew at each read (the
    // per-user location filter). Column names in it are fixed by code.
    struct RowCondition {
        QString sql;
        QVariantMap binds;
    };
    using RowFilter = std::function<RowCondition()>;
    void setRowFilter(RowFilter f) { m_rowFilter = std::move(f); }
    int pageSize() const { return m_pageSize; }

    // Checks the table and prepares the statements; fetches no row.
    bool open(const SchemaCatalogue &schema, QString *error = nullptr);
    bool open(QString *error = nullptr); // reads the schema of this table alone
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    const TableInfo &tableInfo() const { return m_info; }

    // Fields.
    const QVector<FieldDef> &fields() const { return m_fields; }
    int fieldIndex(const QString &name) const; // case-insensitive, -1 when absent
    FieldDef *field(const QString &name);
    const QStringList &sortColumns() const { return m_sort; }

    // Rows loaded so far (a window over the ordered rows).
    int loadedCount();
    bool canFetchMore() const;
    bool fetchMore();              // next page after the last loaded row
    bool canFetchBefore() const { return m_fetched && !m_atStart; }
    bool fetchBefore();            // page before the first loaded row
    const Row *rowAt(int i);
    QVariant valueAt(int row, int field);
    qint64 rowsFetched() const { return m_rowsFetched; } // rows read from the server

    // Current row.
    int currentIndex();
    bool isEmpty();
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool first();
    bool next();
    bool prior();
    bool last(); // the last page only, not the rows before it
    bool moveTo(int loadedIndex);
    // Moves to the first row (in order) whose fields equal the values by the server's
    // own comparison. False (and the row stays) when none.
    bool locate(const QStringList &fieldNames, const QVariantList &values);

    QVariant value(const QString &field);
    QVariant value(int field);
    bool isNull(const QString &f) { return value(f).isNull(); }
    // The large column of the current row, read now (once per row).
    QByteArray blob(const QString &field);

    // Editing.
    bool edit();
    bool insert(); // takes the master's link values
    bool setValue(const QString &field, const QVariant &v);
    void cancel();
    PostResult post();
    bool remove();
    QSqlError lastError() const { return m_lastError; }
    QString lastErrorText() const { return m_lastErrorText; }
    // The server's own text behind lastErrorText (which may be the program's wording
    // of it); empty when no statement failed.
    QString lastServerText() const;

    // Re-reads what is loaded, keeping the current row where it can.
    bool refresh();

    // Calculated fields of loaded rows [first, last]; hooks fill them with setCalc.
    using Calculator = std::function<void(Dataset &, int first, int last)>;
    void addCalculator(Calculator c) { m_calculators.push_back(std::move(c)); }
    void setCalc(int row, int field, const QVariant &v);
    void recalc(int first, int last);

    // Events of the save rules. A post-error handler sees the refused post and may
    // cancel/locate; the error is reported all the same.
    std::function<PostGuard(Dataset &)> beforePost;
    std::vector<std::function<bool(Dataset &)>> afterPost;   // false: stop, error set
    std::vector<std::function<bool(Dataset &)>> afterDelete;
    std::function<bool(Dataset &)> beforeDelete;             // false: no delete
    // Statements that go with a delete: run in the same transaction as the row's own
    // DELETE, so all of it lands or none does. false (error set): nothing is deleted.
    std::function<bool(Dataset &, QSqlError *)> deleteCascade;
    std::function<void(Dataset &, const QSqlError &)> postError;
    std::vector<std::function<void(Dataset &)>> afterScroll;

    void setError(const QSqlError &e, const QString &text = QString());

signals:
    void currentChanged();          // the current row moved (or its values changed)
    void reset();                   // the loaded rows were replaced
    void rowsAppended(int first, int last);
    void rowsPrepended(int count);
    void rowChanged(int row);
    void stateChanged();

private:
    struct Bound {
        QString sql;
        QVariantMap binds;
    };
    void applyOrder(); // m_sort and m_sortField from m_order and the key
    Bound baseWhere() const; // master filter
    Bound keysetWhere(const QVector<QVariant> &sortValues, bool after, bool inclusive) const;
    QVector<QVariant> sortValuesOf(const Row &r) const;
    QVector<Row> readPage(const QVector<QVariant> *from, bool after, bool inclusive, int limit, bool *ok);
    Row readRow(QSqlQuery &q) const;
    bool ensureFetched();
    void resetRows();
    void setCurrent(int i, bool force = false);
    void masterMoved();
    QVector<QVariant> linkValues() const;
    bool anchorAt(const QVector<QVariant> &sortValues);
    int findByKey(const QVector<QVariant> &key) const;
    bool keyMayRepeat() const;
    QString keyWhere(const QVector<QVariant> &key, QVariantMap &binds, const QString &prefix) const;
    QVector<QVariant> readSortValuesWhere(const QString &where, const QVariantMap &binds, bool *found);

    QSqlDatabase m_db;
    QString m_name;
    QString m_table;
    TableInfo m_info;
    QStringList m_order;
    QStringList m_sort;      // order + key tie-break, real column names
    QVector<int> m_sortField;
    QVector<int> m_keyField; // field index of each key column (rid gets a hidden field)
    QVector<FieldDef> m_fields;
    QVector<FieldDef> m_pendingCalc;
    QString m_selectList;
    int m_pageSize = 50;

    QPointer<Dataset> m_master;
    RowFilter m_rowFilter;
    QStringList m_detailCols, m_masterCols;
    QVector<QVariant> m_link;

    State m_state = State::Inactive;
    bool m_fetched = false;
    bool m_atStart = true, m_atEnd = false;
    QVector<Row> m_rows;
    int m_current = -1;
    bool m_bof = true, m_eof = true;
    qint64 m_rowsFetched = 0;

    Row m_buffer;
    QBitArray m_changed;

    QSqlError m_lastError;
    QString m_lastErrorText;
    std::vector<Calculator> m_calculators;
};

// A grid over a dataset: rows as they are loaded, more pages as the view scrolls.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Dataset *ds, QObject *parent = nullptr);
    void setColumns(const QStringList &fields); // shown fields, all non-blob by default
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    Dataset *dataset() const { return m_ds; }

    static QString format(const FieldDef &f, const QVariant &v);

private:
    static QVariant sheetValue(const FieldDef &f, const QVariant &v);
    void resetFromDataset();

    Dataset *m_ds;
    QVector<int> m_cols;
    int m_rows = 0;
    bool m_notifying = false;
    bool m_resetAgain = false;
};

} // namespace tav::dm
