#pragma once
// EPI groups: the same clothing or footwear article in several sizes, each size its
// own EPI. A kit line or a limit names the group; the employee's size of the group's
// kind picks the member EPI. The group registry's statements live here too.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace tav::org {

// "12" -> "00000012"; upper case; left-padded with "0" to 8.
QString normalizaCodigoGrupo(const QString &typed);

// The five kinds of garment, in the order of the kind box.
const QStringList &tiposGrupo();
// The column of `empregados` that holds the employee's size for a kind ("Calça" ->
// "NCalca"); empty for an empty or unknown kind. Case and accents do not matter.
QString colunaTamanho(const QString &tipo);

struct Resolution {
    bool ok = true;      // false: a statement failed (error set)
    QString epi;         // the member EPI's code; empty when none fits
    QString error;
};

// The EPI of group `grupo` that fits employee `matricula`: the member whose
// `variacao` is the employee's size of the group's kind. A missing group, a group
// without a kind, an empty size or a size without a member give no EPI.
Resolution resolveGrupo(QSqlDatabase db, const QString &grupo, const QString &matricula);
// The same with the size already known.
Resolution resolveGrupoTamanho(QSqlDatabase db, const QString &grupo, const QString &tamanho);

struct EpiGroup {
    QString codigo, grupo, tipo;
};
struct GroupMember {
    int id = 0;
    QString grupoepi, variacao, codigo, nome; // nome: the EPI's name
};

class EpiGroupRegistry {
public:
    enum class Outcome { Done, Unchanged, Duplicate, NotFound, Discarded, Error };
    struct Result {
        Outcome outcome = Outcome::Error;
        QString error;
        qint64 rowsMoved = 0;
        int id = 0; // member written
    };

    explicit EpiGroupRegistry(QSqlDatabase db) : m_db(db) {}

    QList<EpiGroup> groups(QString *error = nullptr) const;
    // qGrupo: the members of a group with the EPI's name, by EPI code.
    QList<GroupMember> members(const QString &grupo, QString *error = nullptr) const;
    // qEpis: the EPIs assigned to the group in the EPI registry, by name.
    QList<std::pair<QString, QString>> episOfGroup(const QString &grupo, QString *error = nullptr) const;

    // A new group (code normalised); a code the table has: Duplicate.
    Result insertGroup(const EpiGroup &g);
    Result updateGroup(const QString &codigo, const QString &grupo, const QString &tipo);
    // The code and every holder (kit lines of kind "G", members, EPIs) in one
    // transaction, group row first. An empty old code or the same code: Unchanged.
    Result changeCode(const QString &oldCode, const QString &newCode);
    // Kit lines "G" and members deleted, EPIs left without group, then the group row:
    // one transaction, group row first.
    Result removeGroup(const QString &codigo);

    // A member; without an EPI code it is not stored (Discarded). id 0: a new member.
    Result saveMember(const GroupMember &m);
    Result removeMember(int id);

    void setAfterStatement(std::function<bool(int)> hook) { m_after = std::move(hook); }

private:
    QSqlDatabase m_db;
    std::function<bool(int)> m_after;
};

} // namespace tav::org
