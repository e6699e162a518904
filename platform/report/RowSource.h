#pragma once
// Where a report's rows come from: a query, a model, a list or a generator. A source
// is read once, forward; the report keeps what it read for its passes.
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class QAbstractItemModel;

namespace tav::report {

using Values = QVector<QVariant>;

class RowSource {
public:
    virtual ~RowSource() = default;
    virtual QStringList fields() const = 0;
    // Fills the next row's values (in fields() order); false at the end.
    virtual bool next(Values &row) = 0;
};

// An executed query (set forward-only before exec for long results).
class QueryRowSource final : public RowSource {
public:
    explicit QueryRowSource(QSqlQuery query);
    QStringList fields() const override { return m_fields; }
    bool next(Values &row) override;

private:
    QSqlQuery m_query;
    QStringList m_fields;
};

// A model's rows; fields are its header captions unless names are given.
class ModelRowSource final : public RowSource {
public:
    explicit ModelRowSource(QAbstractItemModel *model, QStringList names = {});
    QStringList fields() const override { return m_fields; }
    bool next(Values &row) override;

private:
    QAbstractItemModel *m_model;
    QStringList m_fields;
    int m_row = 0;
};

class ListRowSource final : public RowSource {
public:
    ListRowSource(QStringList fields, QVector<Values> rows)
        : m_fields(std::move(fields)), m_rows(std::move(rows)) {}
    QStringList fields() const override { return m_fields; }
    bool next(Values &row) override;

private:
    QStringList m_fields;
    QVector<Values> m_rows;
    int m_pos = 0;
};

// Rows made on demand: generate(row) returns false at the end.
class GeneratorRowSource final : public RowSource {
public:
    GeneratorRowSource(QStringList fields, std::function<bool(Values &)> generate)
        : m_fields(std::move(fields)), m_generate(std::move(generate)) {}
    QStringList fields() const override { return m_fields; }
    bool next(Values &row) override { return m_generate(row); }

private:
    QStringList m_fields;
    std::function<bool(Values &)> m_generate;
};

} // namespace tav::report
