#pragma once
// What the employee registry window reads and writes besides the shared employee
// dataset: its look-up lists, the number rule for a typed number, the search by
// number, and the signature code. No widgets.
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace tav::employees {

inline const QString kFuncionarioNaoExiste = QStringLiteral("Funcionário não existe !!!");
inline const QString kEscolhaOutraSenha = QStringLiteral("Escolha outra senha por favor!");
// A database without any company: an employee cannot be stored yet.
inline const QString kCadastreEmpresa =
    QStringLiteral("Nenhuma empresa cadastrada: cadastre primeiro a empresa (Cadastros, Empresa) e grave o empregado em seguida.");
inline const QString kEmpregadoEmpresaNaoCadastrado = QStringLiteral("Empregado/Empresa não cadastrado!");

// What leaving the number edit decided.
struct NumberEntry {
    enum Outcome {
        Cancel,    // empty: the pending insert or edit is dropped
        Unchanged, // the same number as on entering the edit
        Taken,     // a new employee typed an existing number: "Matrícula já cadastrada!"
        PutBack,   // an existing employee's number typed over: the old one goes back
        Accept     // a new employee's free number
    };
    Outcome outcome = Cancel;
    QString matricula; // the number to show (normalised; the old one for PutBack)
};

class EmployeeRegistry {
public:
    explicit EmployeeRegistry(QSqlDatabase db) : m_db(std::move(db)) {}

    enum class Lookup { Setor, Cargo, Encarregado, Supervisores, Gerencia, Contrato, Kit };
    QStringList lookup(Lookup which);
    // Shifts: key Turno and its Descricao, in key order.
    QList<QPair<QString, QString>> shifts();
    // Company names of `empresa` in name order (the company box).
    QStringList companies();
    // The first row of `empresa` (written into an employee without one).
    QString firstCompany();

    bool exists(const QString &matricula);
    // His name; empty when there is no such employee.
    QString nameOf(const QString &matricula);
    // The number rule on leaving the edit. onEntry: the number when the edit was
    // entered; newRecord: the record is a new employee (never saved). A number once
    // saved changes only through the change panel, so a typed-over one is put back.
    NumberEntry numberLeft(const QString &onEntry, const QString &typed, bool newRecord);
    // "Localizar": the typed text as it is, then left-padded with "0" to 8; empty
    // when neither exists.
    QString localizar(const QString &typed);

    // The signature code. Empty: always accepted (and clears the stored one).
    enum class Signature { Stored, Taken, Failed };
    // Whether another employee has the code (the check on leaving the edit).
    bool signatureTaken(const QString &matricula, const QString &code, QString *error = nullptr);
    // Stores the code hashed, checked again for another holder under one server lock
    // named for the signatures, so two workstations cannot both set one code.
    Signature setSignature(const QString &matricula, const QString &code, QString *error = nullptr);

private:
    QSqlDatabase m_db;
};

} // namespace tav::employees
