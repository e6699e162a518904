/*
 * Lets an administrator overwrite one item's total stock, with the save tied to closing. The
 * constructor reads the item, keeps the quantity both as a number and as the text shown, and
 * settles whether the user may change it. Every normal way out passes through done(), which calls
 * save() and keeps the window open if that fails.
 */
#include "stock/windows/StockAdjustmentWindow.h"

#include "platform/Prompt.h"
#include "shell/session/Session.h"
#include "stock/windows/WindowSupport.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tav {
namespace {
// One shared holder, created on first use and empty until set.
AdminConfirmation &defaultConfirmation()
{
    static AdminConfirmation c;
    return c;
}
} // namespace

// Affects windows built afterwards, since the constructor reads the holder once.
void StockAdjustmentWindow::setDefaultConfirmation(AdminConfirmation confirm)
{
    defaultConfirmation() = std::move(confirm);
}

StockAdjustmentWindow::StockAdjustmentWindow(QSqlDatabase db, QWidget *parent, AdminConfirmation confirm)
    : QDialog(parent), m_stock(db)
{
    setObjectName(QStringLiteral("TForm55"));
    setWindowTitle(QStringLiteral("Acerto de estoque"));
    const Session &s = session();
    m_kind = itemkind::fromAny(s.TipoItemAtual);
    m_codigo = s.CodigoItemAtual;

    auto *main = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("Acerto de estoque"), this);
    QFont hf = header->font();
    hf.setPointSizeF(hf.pointSizeF() * 1.4);
    hf.setBold(true);
    header->setFont(hf);
    header->setAlignment(Qt::AlignCenter);
    main->addWidget(header);
    for (const char *line : {"ACERTOS NO ESTOQUE DEVEM SER FEITOS PARA CORRIGIR ERROS",
                             "DE DIFERENÇAS ENTRE O TOTAL DO ESTOQUE E O TOTAL QUE ESTÁ",
                             "INFORMADO NOS LOCAIS DE ARMAZENAGEM.",
                             "ACERTOS INDEVIDOS PODEM GERAR INCONSISTÊNCIAS."}) {
        // The texts hold accented letters in plain char literals, so they must be decoded as
        // UTF-8.
        auto *l = new QLabel(QString::fromUtf8(line), this);
        l->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
        main->addWidget(l);
    }
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("lbNome"));
    QFont nf = m_name->font();
    nf.setBold(true);
    m_name->setFont(nf);
    main->addSpacing(8);
    main->addWidget(m_name);
    auto *form = new QFormLayout;
    m_qty = new QLineEdit(this);
    m_qty->setObjectName(QStringLiteral("edQtdEstoque"));
    m_qty->setMaximumWidth(160);
    stockwin::decimalCommaToPoint(m_qty);
    (new stockwin::EnterMovesFocus(this))->watch(m_qty);
    form->addRow(QStringLiteral("Qtd Estoque"), m_qty);
    main->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_fecha = new QPushButton(QStringLiteral("Fecha"), this);
    m_fecha->setObjectName(QStringLiteral("btnFecha"));
    m_fecha->setAutoDefault(false);
    buttons->addWidget(m_fecha);
    main->addLayout(buttons);
    connect(m_fecha, &QPushButton::clicked, this, &QDialog::reject);

    // With no kind or no such item, m_found stays false: the field is read-only and save() has
    // nothing to do.
    if (m_kind) {
        const StockItem it = m_stock.item(*m_kind, m_codigo);
        m_found = it.found;
        m_shown = it.quantidade;
        m_name->setText(it.nome);
        m_shownText = stockwin::quantityText(m_shown);
        m_qty->setText(m_shownText);
    }
    // The registry already refused non-administrators; the window checks again,
    // so no other way in can change the total.
    if (!confirm)
        confirm = defaultConfirmation();
    // An administrator's session is not asked; otherwise the confirmation runs here, before the
    // window is shown. With no confirmation installed the answer is no.
    m_allowed = s.isAdministrator() || (confirm && confirm());
    if (!m_allowed)
        warn(QStringLiteral("Somente administradores podem alterar o estoque"));
    m_qty->setReadOnly(!m_allowed || !m_found);
}

// True means the window may close, which includes having nothing to save. m_saved stops a second
// call from booking the same change again.
bool StockAdjustmentWindow::save()
{
    if (m_saved || !m_allowed || !m_found || !m_kind)
        return true;
    // Untouched text is not parsed, so typed stays equal to m_shown: a stock of 2.34567, shown as
    // "2.346", books no difference. An emptied field fails the parse and is refused, not taken as
    // zero.
    double typed = m_shown;
    if (m_qty->text().trimmed() != m_shownText && !stockwin::parseQuantity(m_qty->text(), &typed)) {
        warn(QStringLiteral("Quantidade inválida."));
        return false;
    }
    // Both values go along so the service can work out the change: 10 shown and 12 typed is +2.
    const StockResult r = m_stock.ajustaTotal(*m_kind, m_codigo, m_shown, typed);
    if (!r.ok) {
        error(r.error);
        return false;
    }
    m_saved = true;
    return true;
}

void StockAdjustmentWindow::done(int r)
{
    if (!save())
        return; // stays open with what was typed
    QDialog::done(r);
}

} // namespace tav
