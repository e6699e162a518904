// The employee registry's identity: the digital signature code, the photo ("Foto",
// "Remove foto") and the biometric panel ("Skelvano (INSERT)", "Consulta").
#include "registries/employees/windows/EmployeeRegistryWindow.h"

#include "data/module/Dataset.h"
#include "data/session/Session.h"
#include "platform/Prompt.h"
#include "shell/helpers/Biometric.h"
#include "shell/helpers/Helpers.h"
#include "shell/windows/WindowRegistry.h"

#include <QLabel>
#include <QLineEdit>

namespace tav {

// Runs on Enter in the code box and when the box is left. A code that was handled is cleared, so
// the second call after Enter stops at the empty test. When a new employee can't be saved, the
// code stays typed for another try.
void EmployeeRegistryWindow::signatureLeft()
{
    const QString code = m_signature->text();
    if (code.trimmed().isEmpty() || m_emp->isEmpty())
        return;
    const QString number = currentNumber();
    // Asked before a new row is posted, so a code already in use doesn't save a half-typed
    // employee.
    if (m_reg.signatureTaken(number, code)) {
        warn(employees::kEscolhaOutraSenha);
        m_signature->clear();
        applyLock();
        return;
    }
    // A new employee is saved first: the code is stored on his row.
    if (m_emp->state() == dm::State::Insert) {
        writeFieldsToDataset();
        // The number is tested here because postPending cancels a row without one and still
        // returns true; the code would then have no row to go to.
        if (m_emp->value(QStringLiteral("Matricula")).toString().trimmed().isEmpty() || !postPending()) {
            applyLock();
            return;
        }
    }
    QString err;
    switch (m_reg.setSignature(number, code, &err)) {
    case employees::EmployeeRegistry::Signature::Stored:
        break;
    case employees::EmployeeRegistry::Signature::Taken:
        warn(employees::kEscolhaOutraSenha);
        break;
    case employees::EmployeeRegistry::Signature::Failed:
        error(err);
        break;
    }
    // The box is emptied whatever the outcome, so a stored code doesn't stay on screen.
    m_signature->clear();
    applyLock();
}

void EmployeeRegistryWindow::clearPhoto()
{
    if (m_emp->isEmpty())
        return;
    if (!ask(QStringLiteral("Deseja realmente excluir a imagem do ") + m_emp->value(QStringLiteral("Nome")).toString()
             + QStringLiteral(" ?")))
        return;
    writeFieldsToDataset();
    if (m_emp->state() == dm::State::Browse)
        m_emp->edit();
    // A null of byte array type in the row being edited. Nothing is posted here, so "Cancela"
    // still brings the photo back.
    m_emp->setValue(QStringLiteral("Foto"), QVariant(QMetaType(QMetaType::QByteArray)));
    m_photo->clear();
}

void EmployeeRegistryWindow::takePhoto()
{
    if (!postPending())
        return;
    const QString number = currentNumber();
    session().FormChamador = 2000;
    session().MatriculaAtual = number;
    openWindow(QStringLiteral("TForm117"));
    // The photo window works on the table, so the row is read again and found by its number.
    m_emp->refresh();
    moveToNumber(number);
}

void EmployeeRegistryWindow::enrol()
{
    if (!session().leitorBiometrico() || m_emp->isEmpty())
        return;
    if (!postPending())
        return;
    // Read after the save, since a new row without a number has just been cancelled and another
    // may be current.
    const QString number = currentNumber();
    session().MatriculaAtual = number;
    CadastraDigitais(number, m_emp->value(QStringLiteral("Empresa")).toString(), m_reader);
}

void EmployeeRegistryWindow::identify()
{
    if (!session().leitorBiometrico())
        return;
    if (!postPending())
        return;
    // Cleared first, so an unmatched finger leaves no employee selected in the session.
    session().MatriculaAtual.clear();
    BiometricReader own;
    BiometricReader &reader = m_reader ? *m_reader : own;
    const BiometricAnswer a = reader.identify(m_db, session().NomeEmpresaPrincipal);
    switch (a.kind) {
    case BiometricAnswer::Found:
        // Number and company must both match; otherwise the current employee stays where he was.
        if (m_emp->locate({QStringLiteral("Matricula"), QStringLiteral("Empresa")}, {a.matricula, a.empresa})) {
            session().MatriculaAtual = a.matricula;
            loadEmployee();
            verItens();
            lockWindow();
        } else {
            info(employees::kEmpregadoEmpresaNaoCadastrado);
        }
        break;
    case BiometricAnswer::NoMatch:
        break;
    case BiometricAnswer::NotRegistered:
        info(employees::kEmpregadoEmpresaNaoCadastrado);
        break;
    case BiometricAnswer::Failed:
        error(QStringLiteral("Problema na execução do aplicativo de leitor!"));
        break;
    }
}

} // namespace tav
