/*
 * Builds the form that changes the CA recorded for one EPI code over a period, and starts the
 * change. The frame's code-field rule enables Modifica once the code is found. modifica() then
 * gathers the form into a CaRegistration, has it checked, asks the user and passes it to
 * registraCA, which gets the window's database.
 */
#include "admin/authorized/windows/CaRegistrationPage.h"

#include "admin/authorized/core/Corrections.h"
#include "admin/authorized/windows/AuthorizedWindow.h"
#include "platform/Prompt.h"
#include "registries/organisation/windows/WindowParts.h"
#include "shell/helpers/FieldExit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tav::authorized {

CaRegistrationPage::CaRegistrationPage(AuthorizedWindow &frame) : AuthorizedPage(frame)
{
    m_code = codeEdit("Edit12");
    auto *picker = pickerButton("SpeedButton12");
    auto *name = nameLabel("Label45");
    m_anterior = new QLineEdit(QStringLiteral("*"), this);
    m_anterior->setObjectName(QStringLiteral("Edit14"));
    // The 15 here and for the current CA is also the number of zeros measured for the box width
    // below; change them together.
    m_anterior->setMaxLength(15);
    m_de = dateEdit("DateEdit6");
    m_ate = dateEdit("DateEdit7");
    m_atual = new QLineEdit(this);
    m_atual->setObjectName(QStringLiteral("Edit13"));
    m_atual->setMaxLength(15);
    m_validade = dateEdit("DateEdit8");
    auto *novoButton = button(QStringLiteral("Novo"), "sButton28");
    m_modifica = button(QStringLiteral("Modifica"), "sButton29");
    m_modifica->setToolTip(QStringLiteral("Clique aqui para excluir registros nas tabelas do aplicativo."));
    // Only the code-field rule enables it, when the EPI code is found.
    m_modifica->setEnabled(false);

    // The CA boxes as wide as a CA: stretched, they pushed the picker and the name
    // to the far edge, away from the code they belong to.
    for (QLineEdit *e : {m_anterior, m_atual})
        e->setMaximumWidth(std::max(120, e->fontMetrics().horizontalAdvance(QString(15, QLatin1Char('0'))) + 12));

    auto *g = new QGridLayout;
    // Column 4 takes the spare width. The name spans columns 2 to 4, so it grows while the code
    // and picker stay together.
    g->setColumnStretch(4, 1);
    g->addWidget(new QLabel(QStringLiteral("Código"), this), 0, 0, 1, 2);
    g->addWidget(m_code, 1, 0);
    g->addWidget(picker, 1, 1);
    g->addWidget(name, 1, 2, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("CA anterior"), this), 2, 0);
    g->addWidget(m_anterior, 3, 0);
    g->addWidget(new QLabel(QStringLiteral("(*) para vazios"), this), 3, 1, 1, 2);
    // Fills rows 4 and 5, which is why the current CA starts at row 6.
    addRange(g, this, 4, QStringLiteral("Período de"), m_de, m_ate);
    g->addWidget(new QLabel(QStringLiteral("CA atual"), this), 6, 0);
    g->addWidget(m_atual, 7, 0);
    g->addWidget(new QLabel(QStringLiteral("Dt Validade CA"), this), 6, 2);
    g->addWidget(m_validade, 7, 2);

    layOutPage(QStringLiteral("Registro de CA nas entregas, devoluções e históricos de entregas e devoluções"), {g},
               {novoButton, m_modifica});
    // The kind is fixed, so the leave step never meets None and looks up every code as an EPI.
    frame.attachCodeField(makeCodeField(m_code, picker, name, m_modifica, [] { return CodeKind::Epi; }));

    connect(novoButton, &QPushButton::clicked, this, [this] {
        // The constructor's parameter hides the frame() method, hence this->. The period, the new
        // CA and its validity stay as typed, ready for the next code.
        this->frame().novo({m_code}, m_modifica);
        m_anterior->clear();
    });
    connect(m_modifica, &QPushButton::clicked, this, &CaRegistrationPage::modifica);
    helpers::onFieldExit(m_ate, [this] { endDateLeft(); });
}

// An empty or invalid end takes the text of the start, giving a one-day period: a start on the 5th
// with no end becomes the 5th to the 5th. If the start is empty too, the end stays empty.
void CaRegistrationPage::endDateLeft()
{
    if (!dateOf(m_ate).isValid())
        m_ate->setText(m_de->text());
}

void CaRegistrationPage::modifica()
{
    // Incomplete dates arrive as invalid QDate values, so the check sees them as not filled in.
    const CaRegistration c{m_code->text(), m_anterior->text(), dateOf(m_de), dateOf(m_ate), m_atual->text().trimmed(),
                           dateOf(m_validade)};
    const QString refusal = checkCaRegistration(c);
    if (!refusal.isEmpty()) {
        warn(refusal);
        // A refusal returns with the button still enabled, so the user can correct the form and
        // try again.
        return;
    }
    if (ask(QStringLiteral("Deseja realmente modificar ?"), QString(), false)) {
        const CorrectionOutcome r = registraCA(frame().db(), c);
        if (r.ok)
            info(r.message);
        else
            errorWithDetail(QStringLiteral("Nenhum CA foi alterado."), r.message);
    }
    // Reached after a change, a failure or a "no" alike. To run again, the code must be entered
    // and found anew.
    m_modifica->setEnabled(false);
}

} // namespace tav::authorized
