#pragma once
// The supplier registry's rules: 5-character codes (typed or from the counter),
// the code change carried to every row that names the supplier, the name search.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace tav::keychange { struct Plan; }

namespace tav::org {

// "7" -> "00007".
QString padCodigoFornecedor(const QString &typed);

// The columns of `fornecedores` the window edits, in the order of the form.
const QStringList &supplierColumns();

// The tables that hold a supplier code, carried by a code change.
keychange::Plan supplierCodePlan();

class SupplierRegistry {
public:
    enum class Outcome { Done, Unchanged, Duplicate, NotFound, Empty, Error };
    struct Result {
        Outcome outcome = Outcome::Error;
        QString codigo;
        QString error;
        qint64 rowsMoved = 0;
    };

    explicit SupplierRegistry(QSqlDatabase db) : m_db(db) {}

    // `SeqFornece` of the parameter row is "S": codes come from the counter.
    bool sequenciaAutomatica() const;
    // The next generated code: `NumeroFornecedor` + 1, padded. The counter is taken
    // even when the new supplier is later abandoned.
    Result novoCodigo();

    bool exists(const QString &codigo) const;
    // A new supplier with only its code (and name, when given).
    Result insert(const QString &codigo, const QVariantMap &values = {});
    // The edited columns of a supplier (never the code).
    Result save(const QString &codigo, const QVariantMap &values);
    QVariantMap row(const QString &codigo) const;
    // The code and every row that holds it, in one transaction (supplier row first).
    Result changeCode(const QString &oldCode, const QString &newCode);
    // Purchases that name it keep the code.
    Result remove(const QString &codigo);

    // The grid: every supplier ordered by code or by name.
    QList<QVariantMap> list(bool byName, QString *error = nullptr) const;
    // "Busca pelo nome": the first supplier, by name, whose name holds the text (any
    // case; "%" and "_" are plain characters); empty when none.
    QString findByName(const QString &text) const;

    void setAfterStatement(std::function<bool(int)> hook) { m_after = std::move(hook); }

private:
    QSqlDatabase m_db;
    std::function<bool(int)> m_after;
};

} // namespace tav::org
