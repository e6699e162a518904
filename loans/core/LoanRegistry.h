#pragma once
// The registries of loan entities (`ecorrelatas`) and their holders (`funciconexo`).
// A holder is the pair number + entity code. Keys change through the key-change
// runner, one transaction each, carrying the loans and the loans' write-offs
// (`irrecuperavel` rows told apart by LoanWriteOffs) with them:
//   entity code:       its holders, its loans' write-offs, its loans;
//   holder's number:   that holder's write-offs and loans under its entity;
//   holder's entity:   the new entity read in share mode first (it must exist), then
//                      that holder's write-offs and loans under the old entity.
// The write-offs go before the loans: their condition reads the loan's old key.
// A deletion locks its row FOR UPDATE before it counts what holds it, and lending and
// saving a holder hold the entity in share mode, so nothing is left orphaned.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace tav::loans {

struct EntityRecord {
    QString codigo, nome;
};

struct HolderRecord {
    QString matricula, empresa, nome, cargo, setor, supervisor, encarregado, contrato, rg, expRg, cpf;
    QDate admissao, demissao;
    QString nomeEntidade; // read only
    bool hasFoto = false; // read only
};

struct KeyChangeOutcome {
    enum Kind { Changed, Unchanged, Duplicate, NotFound, EntityMissing, Failed } kind = Failed;
    QString novo;       // the padded new key
    QString error;      // Failed: the database's text
    qint64 rowsChanged = 0;
};

struct SaveOutcome {
    enum Kind { Saved, Duplicate, EntityMissing, Failed } kind = Failed;
    QString error;
};

struct DeleteOutcome {
    enum Kind { Deleted, Blocked, Gone, Failed } kind = Failed;
    qint64 count = 0;   // Blocked: the rows that hold it
    QString error;
};

class LoanRegistry {
public:
    explicit LoanRegistry(QSqlDatabase db) : m_db(std::move(db)) {}

    static QString padEntity(const QString &typed);  // at least 3, "0" on the left
    static QString padHolder(const QString &typed);  // 8, "0" on the left

    QList<EntityRecord> entities(QString *error = nullptr) const;           // by Codigo
    QList<HolderRecord> holders(QString *error = nullptr) const;            // by Matricula, Empresa
    // The pickers: names containing the text (case ignored, bound), by Nome.
    QList<EntityRecord> findEntities(const QString &text, QString *error = nullptr) const;
    QList<HolderRecord> findHolders(const QString &text, QString *error = nullptr) const;

    SaveOutcome addEntity(const QString &codigo, const QString &nome);
    SaveOutcome saveEntityName(const QString &codigo, const QString &nome);
    // Inserts (new) or updates the non-key columns of the holder (number, entity).
    SaveOutcome addHolder(const HolderRecord &h);
    SaveOutcome saveHolder(const HolderRecord &h);
    SaveOutcome saveFoto(const QString &matricula, const QString &empresa, const QByteArray &foto);
    QByteArray foto(const QString &matricula, const QString &empresa) const;

    // Test hook: called after each carried statement; false fails the change there.
    using AfterStatement = std::function<bool(int)>;
    KeyChangeOutcome changeEntityCode(const QString &antigo, const QString &typed, const AfterStatement &after = {});
    KeyChangeOutcome changeHolderNumber(const QString &antigo, const QString &typed, const QString &empresa,
                                        const AfterStatement &after = {});
    KeyChangeOutcome changeHolderEntity(const QString &matricula, const QString &antigo, const QString &typed,
                                        const AfterStatement &after = {});

    DeleteOutcome deleteEntity(const QString &codigo);
    DeleteOutcome deleteHolder(const QString &matricula, const QString &empresa);

    bool entityExists(const QString &codigo, QString *error = nullptr) const;
    // What the deletion guards count, read before the question is asked (the
    // deletion counts again under its lock); -1 when it cannot be read.
    qint64 holderCount(const QString &codigo) const;
    qint64 loanCount(const QString &matricula) const;

    // The holder registry's lists: positions, sectors, supervisors (values), and the
    // contracts (code, description) by description.
    enum class PickList { Cargos, Setores, Supervisores };
    QStringList pickList(PickList list) const;
    QList<QPair<QString, QString>> contratos() const;

private:
    QSqlDatabase m_db;
};

} // namespace tav::loans
