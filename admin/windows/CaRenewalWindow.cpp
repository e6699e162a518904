/*
 * Takes a CA, its new validity date and an optional start date, checks them, asks for confirmation
 * and passes them to renovaValidadeCA(). A second slot is independent of the renewal and opens the
 * address PurchaseLookups supplies for a CA lookup. Both dates are read through two helpers, one
 * parsing the date and one telling whether any digit was typed, because an empty edit and an
 * impossible date both parse as invalid. Closing the window writes nothing.
 */
#include "admin/windows/CaRenewalWindow.h"

#include "admin/core/CaRenewal.h"
#include "platform/Prompt.h"
#include "purchasing/purchases/core/PurchaseLookups.h"
#include "registries/organisation/windows/WindowParts.h"
#include "shell/helpers/FileOpener.h"
#include "shell/helpers/JanelaAguarde.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tav::admin {

namespace {
QLineEdit *dateEdit(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    // With this mask text() keeps the slashes and drops the blanks, so an untouched edit reads
    // "//" and never an empty string.
    e->setInputMask(QStringLiteral("00/00/0000;_"));
    e->setMaximumWidth(110);
    return e;
}
QDate dateOf(const QLineEdit *e) { return QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy")); }
// Something typed in a date edit, valid or not (the mask alone shows "__/__/____").
bool typed(const QLineEdit *e)
{
    const QString t = e->text();
    return std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c.isDigit(); });
}
} // namespace

CaRenewalWindow::CaRenewalWindow(QSqlDatabase db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("TForm150"));
    setWindowTitle(QStringLiteral("Renovação de data de validade de CA em itens  em poder dos empregados"));
    m_ca = new QLineEdit(this);
    m_ca->setObjectName(QStringLiteral("Edit1"));
    m_ca->setMaxLength(15);
    m_validade = dateEdit("DateEdit1", this);
    m_inicio = dateEdit("DateEdit2", this);

    auto *g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("CA"), this), 0, 0);
    g->addWidget(m_ca, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Data de validade"), this), 0, 1);
    g->addWidget(m_validade, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Entregas a partir de ( se vazia todas)"), this), 0, 2);
    g->addWidget(m_inicio, 1, 2);

    auto *buttons = new QHBoxLayout;
    auto *consulta = orgwin::button(QStringLiteral("Consulta CA"), "sButton4", this, buttons);
    auto *renova = orgwin::button(QStringLiteral("Renovar"), "sButton5", this, buttons);
    buttons->addStretch();
    auto *fecha = orgwin::button(QStringLiteral("Fecha"), "sButton1", this, buttons);
    connect(consulta, &QPushButton::clicked, this, &CaRenewalWindow::consultaCA);
    connect(renova, &QPushButton::clicked, this, &CaRenewalWindow::renovar);
    connect(fecha, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(orgwin::heading(QStringLiteral("RENOVAÇÃO DE DATA DE VALIDADE DE  CA"), this));
    layout->addLayout(g);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(660, 200);
}

void CaRenewalWindow::renovar()
{
    const QString ca = m_ca->text();
    const QDate validade = dateOf(m_validade);
    // A missing CA or validity ends the call without a message; only a date with digits in it
    // earns one of the warnings below.
    if (ca.isEmpty() || !typed(m_validade))
        return;
    // A date mistyped is never taken for an empty one: an empty start date renews
    // every delivery of the CA.
    if (!validade.isValid()) {
        warn(QStringLiteral("A data de validade \"%1\" não é uma data válida.").arg(m_validade->displayText()));
        m_validade->setFocus();
        return;
    }
    // The start date is optional, so an untouched edit passes, while day 31 of month 02 is stopped
    // here.
    if (typed(m_inicio) && !dateOf(m_inicio).isValid()) {
        warn(QStringLiteral("A data \"%1\" de \"Entregas a partir de\" não é uma data válida; deixe-a vazia para todas as entregas.")
                 .arg(m_inicio->displayText()));
        m_inicio->setFocus();
        return;
    }
    if (!ask(QStringLiteral("Deseja realmente renovar data de validade do CA - %1 ?").arg(ca)))
        return;
    // Declared outside the block so that the result outlives the wait window, which is gone before
    // an error dialog comes up.
    CaRenewalResult r;
    {
        JanelaAguarde wait(QStringLiteral("Aguarde, atualizando datas de validade..."), this);
        // An untouched start date goes in as an invalid QDate, which stands for no start limit.
        r = renovaValidadeCA(m_db, ca, validade, dateOf(m_inicio));
    }
    if (!r.ok) {
        errorWithDetail(QStringLiteral("As datas de validade não foram renovadas."), r.error);
        return;
    }
    m_ca->clear();
    m_validade->clear();
}

void CaRenewalWindow::consultaCA()
{
    QString why;
    const QString address = purchases::PurchaseLookups(m_db).caLookupAddress(&why);
    // An empty address is the sign of failure, and why then carries the text to show.
    if (address.isEmpty()) {
        warn(why);
        return;
    }
    openPath(address); // a failure of the desktop's opener is not reported
}

} // namespace tav::admin
