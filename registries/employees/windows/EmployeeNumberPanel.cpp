// The employee registry's number: the rule run on leaving the number edit and the
// "ALTERA MATRÍCULA" panel ("T") that changes it in one transaction.
#include "registries/employees/windows/EmployeeRegistryWindow.h"

#include "data/module/Dataset.h"
#include "data/session/Session.h"
#include "platform/Prompt.h"
#include "registries/organisation/windows/WindowParts.h"
#include "registries/widgets/BoundFields.h"
#include "registries/widgets/CodeBarcodeView.h"
#include "shell/helpers/Helpers.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tav {

// Builds the panel hidden. Its edits and buttons go into m_controls under their object names,
// which is how openNumberChange and applyNumberChange find them again.
void EmployeeRegistryWindow::buildNumberPanel()
{
    m_numberPanel = new QFrame(this);
    m_numberPanel->setObjectName(QStringLiteral("PnTroca"));
    m_controls.insert(m_numberPanel->objectName(), m_numberPanel);
    panelFrame(m_numberPanel, QStringLiteral("ALTERA MATRÍCULA"));
    // The cast is unchecked: it relies on panelFrame having given the panel a vertical layout.
    auto *v = static_cast<QVBoxLayout *>(m_numberPanel->layout());
    auto *g = new QGridLayout;
    auto *before = new QLineEdit(m_numberPanel);
    before->setObjectName(QStringLiteral("MatriculaAntes"));
    before->setReadOnly(true);
    m_controls.insert(before->objectName(), before);
    auto *after = new QLineEdit(m_numberPanel);
    after->setObjectName(QStringLiteral("NovaMatricula"));
    fields::limitToColumn(after, *m_emp, QStringLiteral("Matricula"));
    m_controls.insert(after->objectName(), after);
    g->addWidget(new QLabel(QStringLiteral("Matrícula antes"), m_numberPanel), 0, 0);
    g->addWidget(before, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Nova matrícula"), m_numberPanel), 1, 0);
    g->addWidget(after, 1, 1);
    v->addLayout(g);
    auto *h = new QHBoxLayout;
    auto *alter = new QPushButton(QStringLiteral("Altera"), m_numberPanel);
    alter->setObjectName(QStringLiteral("BtnAltera"));
    m_controls.insert(alter->objectName(), alter);
    connect(alter, &QPushButton::clicked, this, [this] { applyNumberChange(); });
    auto *close = new QPushButton(QStringLiteral("Fecha"), m_numberPanel);
    close->setObjectName(QStringLiteral("BtnFechaTroca"));
    m_controls.insert(close->objectName(), close);
    // Closing just hides the panel; a number typed there is dropped, and the next opening
    // overwrites it.
    connect(close, &QPushButton::clicked, m_numberPanel, &QWidget::hide);
    h->addWidget(alter);
    h->addWidget(close);
    v->addLayout(h);
    m_numberPanel->hide();
}

// Keeps the number as it was when the edit got the focus; numberLeft passes it on to be compared
// with the typed one.
void EmployeeRegistryWindow::numberEntered() { m_numberOnEntry = currentNumber(); }

// Passes the number on entry, the typed text and whether the row is new to the registry's rule,
// then carries out its answer on the dataset and the widgets.
void EmployeeRegistryWindow::numberLeft()
{
    // A warning or a lock made by the rule can take the focus and cause another leave event; the
    // flag stops the rule from running inside itself.
    if (m_inNumberRule)
        return;
    m_inNumberRule = true;
    auto *edit = field(QStringLiteral("Matricula"));
    // Read now because cancel() ends the insert, and the Cancel case still needs to know
    // afterwards.
    const bool inserting = m_emp->state() == dm::State::Insert;
    const employees::NumberEntry r = m_reg.numberLeft(m_numberOnEntry, edit->text(), inserting);
    switch (r.outcome) {
    case employees::NumberEntry::Cancel:
        if (m_emp->state() != dm::State::Browse) {
            m_emp->cancel();
            if (inserting)
                lockWindow(); // "Novo" unlocked it; that must not reach an existing employee
        }
        loadEmployee();
        verItens();
        break;
    case employees::NumberEntry::Unchanged:
        edit->setText(r.matricula);
        break;
    case employees::NumberEntry::PutBack:
        edit->setText(r.matricula);
        break;
    case employees::NumberEntry::Taken:
        // The new row is dropped and the employee who already has the number becomes the current
        // one, locked so that typing meant for the new row doesn't change him.
        session().MatriculaAtual = r.matricula;
        warn(employees::kMatriculaJaCadastrada);
        m_emp->cancel();
        moveToNumber(r.matricula);
        lockWindow();
        verItens();
        break;
    case employees::NumberEntry::Accept:
        session().MatriculaAtual = r.matricula;
        edit->setText(r.matricula);
        // This puts the typed number in the row; writeFieldsToDataset skips the column, so a
        // number the rule hasn't accepted doesn't get there.
        m_emp->setValue(QStringLiteral("Matricula"), r.matricula);
        m_barcode->setCode(r.matricula);
        // The accepted number becomes the one to compare with if the edit is left again without a
        // new focus event.
        m_numberOnEntry = r.matricula;
        verItens();
        break;
    }
    m_inNumberRule = false;
}

// For a stored employee only; a new row takes its number in the record's own edit.
void EmployeeRegistryWindow::openNumberChange()
{
    const QString number = currentNumber();
    if (number.isEmpty() || m_emp->state() == dm::State::Insert)
        return;
    qobject_cast<QLineEdit *>(control(QStringLiteral("MatriculaAntes")))->setText(number);
    // Starts with the current number, so "Altera" pressed without typing just closes the panel.
    qobject_cast<QLineEdit *>(control(QStringLiteral("NovaMatricula")))->setText(number);
    showPanel(m_numberPanel, 320);
}

void EmployeeRegistryWindow::applyNumberChange()
{
    auto *beforeEdit = qobject_cast<QLineEdit *>(control(QStringLiteral("MatriculaAntes")));
    auto *afterEdit = qobject_cast<QLineEdit *>(control(QStringLiteral("NovaMatricula")));
    const QString before = beforeEdit->text();
    // Compared as typed, before normalizing: a stored number that normalizing would alter stays
    // untouched if the clerk changed nothing. The second comparison catches a text that becomes
    // the old number once normalized.
    if (afterEdit->text() == before) {
        m_numberPanel->hide();
        return;
    }
    const QString after = NormalizaMatricula(afterEdit->text());
    afterEdit->setText(after);
    if (after == before) {
        m_numberPanel->hide();
        return;
    }
    if (!ask(QStringLiteral("Deseja realmente trocar a Matrícula ") + before + QStringLiteral(" por ") + after
             + QStringLiteral("?"))) {
        m_numberPanel->hide();
        return;
    }
    // Pending changes of the employee are saved first; the change itself is one transaction.
    if (!postPending())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const employees::NumberChange r = m_records.changeNumber(before, after);
    // Restored before the outcome is handled, so the messages below don't appear under the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    switch (r.outcome) {
    case employees::NumberChange::Duplicate:
        warn(employees::kMatriculaJaCadastrada);
        // The number belongs to someone else, and he is shown so the clerk sees who has it.
        moveToNumber(r.depois);
        lockWindow(); // another employee is current now
        break;
    case employees::NumberChange::Changed:
        // The dataset still holds the old number, so it is read again before the new one is looked
        // up. The datasets named next are read again after the same change.
        m_emp->refresh();
        orgwin::refreshDatasets({QStringLiteral("bloqueio"), QStringLiteral("bancoimagens"), QStringLiteral("cracha")});
        session().MatriculaAtual = r.depois;
        moveToNumber(r.depois);
        break;
    case employees::NumberChange::NotFound:
        m_emp->refresh();
        break;
    case employees::NumberChange::Failed:
        error(r.error.isEmpty() ? QStringLiteral("Troca de matrícula não realizada.") : r.error);
        break;
    case employees::NumberChange::Unchanged:
        break;
    }
    // Reached by each outcome, failure included: the panel closes and the window shows whichever
    // row is now current.
    m_numberPanel->hide();
    loadEmployee();
    verItens();
}

} // namespace tav
