#pragma once
// The hand-off with the biometric reader program "skelvano" of the install folder.
// Requests and answers pass through the clipboard as text: the answer is the
// 8-character employee number followed directly by the employee's company,
// "00000000" when no finger matched.
#include <QSqlDatabase>
#include <QString>

namespace tav {

struct BiometricAnswer {
    enum Kind {
        Found,         // an existing employee: matricula and empresa set
        NoMatch,       // "00000000": no finger matched, nothing to say
        NotRegistered, // no answer, a garbled one, or no such employee
        Failed         // the reader could not run, failed or never ended
    };
    Kind kind = Failed;
    QString matricula;
    QString empresa;
};

// The same answer for a loan holder: the number followed by the name of its entity.
struct HolderAnswer {
    enum Kind {
        Found,         // matricula and empresa (the entity's code) set
        NoMatch,       // "00000000"
        EntityUnknown, // no answer, a garbled one, or no entity of that name
        HolderUnknown, // no holder of that number under an entity of that name
        Failed
    };
    Kind kind = Failed;
    QString matricula;
    QString empresa;
};

class BiometricReader {
public:
    // program: the reader's path; empty = "skelvano" in the install folder.
    explicit BiometricReader(QString program = QString());
    QString program() const { return m_program; }

    // "V": a fresh sentinel on the clipboard, the reader run and waited for, the
    // answer read and checked against empregados. An empty company in the answer
    // means mainCompany.
    BiometricAnswer identify(const QSqlDatabase &db, const QString &mainCompany);
    // "V" for a loan holder: the answer checked against ecorrelatas and funciconexo.
    HolderAnswer identifyHolder(const QSqlDatabase &db);
    // "C": the employee's number and company on the clipboard, the reader started.
    bool enrol(const QString &matricula, const QString &empresa);
    // "G": the reader started to manage the stored fingerprints.
    bool manage();

    // The text left on the clipboard while the reader runs; a new one at each call.
    QString lastSentinel() const { return m_sentinel; }

    // The check of an answer, apart from the clipboard (exposed for the windows' tests).
    static BiometricAnswer checkAnswer(const QSqlDatabase &db, QString text, const QString &sentinel,
                                       const QString &mainCompany);

    // An answer of 8 characters (the number) and the entity's name; of two entities
    // with that name, the first by code under which the number is registered.
    static HolderAnswer checkHolderAnswer(const QSqlDatabase &db, QString text, const QString &sentinel);

private:
    // Runs the reader with a fresh sentinel; false when it could not run.
    bool readAnswer(QString *text);
    QString m_program;
    QString m_sentinel;
};

// The convention of the windows' reader button (only with LeitorBiometrico "SIM"):
// clears MatriculaAtual, identifies, and on success sets MatriculaAtual and returns
// true. Shows notFoundMessage for an unknown employee and "Problema na execução do
// aplicativo de leitor!" when the reader fails; "00000000" shows nothing.
bool IdentificacaoBiometrica(const QSqlDatabase &db,
                             const QString &notFoundMessage = QStringLiteral("Empregado não cadastrado!"),
                             BiometricReader *reader = nullptr);
// Enrolment of the employee's fingers ("C") and the management of the stored ones ("G");
// a failed start shows "Erro ao executar o aplicativo de Skelvano!".
bool CadastraDigitais(const QString &matricula, const QString &empresa, BiometricReader *reader = nullptr);
bool GerenciaDigitais(BiometricReader *reader = nullptr);

} // namespace tav
