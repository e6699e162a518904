/*
 * Builds the rows a return asks for and runs the rules of their fields. build() makes the widgets
 * and must come before any other ReturnForm method, since the widget pointers have no value until
 * then. The exit steps then check the quantity, price the voucher and warn about dates, and fill()
 * copies the result into the request. The computed voucher is kept beside its field, so that a
 * figure typed over it can be told apart.
 */
#include "returns/windows/ReturnForm.h"

#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "returns/windows/ReturnWidgets.h"
#include "shell/formats/FieldRules.h"
#include "stock/core/StockService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cmath>

namespace tav::returns {

WhenFields addWhenRows(QFormLayout *form, QWidget *parent, QSqlDatabase db, ReturnLookups &look, const WhenNames &names,
                       bool stamped)
{
    WhenFields f;
    // Without a stamp the date is the QDateEdit default of 2000-01-01, not an empty one, so the
    // caller has to set it.
    f.data = stamped ? new QDateEdit(today(), parent) : new QDateEdit(parent);
    f.data->setObjectName(QLatin1String(names.data));
    f.data->setCalendarPopup(true);
    f.data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    form->addRow(QStringLiteral("Data da devolução"), f.data);
    f.hora = timeField(parent);
    f.hora->setObjectName(QLatin1String(names.hora));
    if (stamped)
        f.hora->setText(now().time().toString(QStringLiteral("hh:mm")));
    form->addRow(QStringLiteral("Hora"), f.hora);
    f.motivo = reasonBox(look.motivos(), parent);
    f.motivo->setObjectName(QLatin1String(names.motivo));
    form->addRow(QStringLiteral("Motivo"), f.motivo);
    f.recibo = new QLineEdit(parent);
    f.recibo->setObjectName(QLatin1String(names.recibo));
    fieldrules::limitToColumn(f.recibo, db, QStringLiteral("devolucao"), QStringLiteral("Recibo"));
    form->addRow(QStringLiteral("Recibo"), f.recibo);
    return f;
}

QFormLayout *ReturnForm::build(QWidget *owner, QSqlDatabase db, ReturnLookups &look, const ReturnFormSpec &desc)
{
    m_owner = owner;
    auto *form = new QFormLayout;
    auto number = [&](const char *name, const QString &caption) {
        QLineEdit *e = numberField(owner);
        e->setObjectName(QLatin1String(name));
        form->addRow(caption, e);
        return e;
    };
    qtd = number(desc.qtd, desc.qtdCaption);
    pagar = number(desc.pagar, QStringLiteral("Qt Pagar (Vale)"));
    vale = number(desc.vale, QStringLiteral("Valor do vale"));
    when = addWhenRows(form, owner, db, look, desc.when, true);
    auto *irr = new QHBoxLayout;
    irrecuperavel = new QCheckBox(owner);
    irrecuperavel->setObjectName(QLatin1String(desc.irrecuperavel));
    irrecLabel = new QLabel(owner);
    if (desc.irrecLabel)
        irrecLabel->setObjectName(QLatin1String(desc.irrecLabel));
    irr->addWidget(irrecuperavel);
    irr->addWidget(irrecLabel, 1);
    form->addRow(irr);
    form->addRow(new QLabel(QStringLiteral("Descrição do motivo ou defeito (em caso de irrecuperável)"), owner));
    defeito = new QPlainTextEdit(owner);
    defeito->setObjectName(QLatin1String(desc.defeito));
    defeito->setMaximumHeight(desc.defeitoHeight);
    form->addRow(defeito);
    return form;
}

void ReturnForm::saiQuantidade(double held, const ItemKind &kind, bool check, bool enable, QPushButton *devolver)
{
    // Both sides are rounded because a held quantity can carry binary noise: 1 - 0.9 gives
    // 0.09999999999999998, and a typed 0.1 would count as more than that.
    if (check && roundTo4(numberOf(qtd)) > roundTo4(held)) {
        warn(ReturnRecorder::maiorQueEnviada(kind));
        devolver->setEnabled(false);
        pagar->setFocus();
        return;
    }
    // Reached when the check passes or is not asked for; this also turns the button back on after
    // an earlier refusal, if the caller's enable allows it.
    devolver->setEnabled(enable);
}

void ReturnForm::saiQtPagar(double valorUnitario)
{
    const double q = numberOf(pagar);
    m_valorVale = roundTo4(q * valorUnitario);
    // Cents as money reads; the fourth decimal only when the value has one.
    const bool cents = roundTo4(std::round(m_valorVale * 100) / 100) == m_valorVale;
    vale->setText(numberText(m_valorVale, cents ? 2 : 4));
    // isVisibleTo asks whether the box was hidden by showKind, and answers correctly even before
    // the dialog is on screen. A quantity of 0 also clears a mark set by hand.
    if (irrecuperavel->isVisibleTo(m_owner))
        irrecuperavel->setChecked(q > 0);
}

void ReturnForm::saiValorVale()
{
    if (numberOf(vale) > 0 && numberOf(pagar) == 0) {
        warn(QStringLiteral("Coloque a quantidade de itens para pagamento."));
        pagar->setFocus();
    }
}

void ReturnForm::saiData(const QDate &entrega)
{
    if (when.data->date() < entrega)
        warn(QStringLiteral("ATENÇÃO: Item com data de entrega posterior!"));
}

double ReturnForm::valorDoVale() const
{
    // The field wins when it differs at four decimals: with 7.05 computed, a typed 7.00 gives
    // 7.00.
    const double typed = roundTo4(numberOf(vale));
    return typed == roundTo4(m_valorVale) ? m_valorVale : typed;
}

void ReturnForm::showKind(bool consumivel)
{
    if (consumivel) {
        irrecuperavel->hide();
        irrecLabel->setText(QStringLiteral("ITEM CONSUMÍVEL (não retorna ao estoque)"));
    } else {
        irrecuperavel->show();
        irrecLabel->setText(QStringLiteral("ITEM IRRECUPERÁVEL (não retornar ao estoque)"));
    }
}

void ReturnForm::fill(SingleRequest &rq, double valorUnitario) const
{
    rq.quantidade = numberOf(qtd);
    rq.qtdPagar = numberOf(pagar);
    rq.valorVale = valorDoVale();
    rq.data = when.data->date();
    rq.hora = when.hora->text();
    rq.motivo = when.motivo->currentText();
    rq.reciboD = when.recibo->text();
    // Hiding the box does not untick it, so a mark left from an earlier item must not count for a
    // consumable one.
    rq.irrecuperavel = irrecuperavel->isVisibleTo(m_owner) && irrecuperavel->isChecked();
    rq.defeito = defeito->toPlainText();
    rq.valorUnitario = valorUnitario;
}

} // namespace tav::returns
