/*
 * Helpers without state of their own that sit between the delivery rules and the widgets. A rule
 * returns an Outcome and tell puts it on screen; checkCa and reasonExit both go through it.
 * completeCa leaves the matching to completaTexto and applies its result to the box. The calling
 * window passes in its widgets, lists and busy flag.
 */
#include "deliveries/windows/EntryParts.h"

#include "data/session/Session.h"
#include "deliveries/rules/CaCompletion.h"
#include "platform/Clock.h"
#include "platform/Days.h"
#include "platform/Prompt.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

namespace tav::deliveries::entry {

bool tell(const Outcome &o)
{
    if (o.passed() || o.text.isEmpty())
        return true;
    switch (o.form) {
    case Outcome::SelfClosing:
        notify(o.text, o.msec);
        return !o.refused();
    case Outcome::ErrorBox:
        error(o.text);
        return !o.refused();
    case Outcome::WarningBox:
        warn(o.text);
        return !o.refused();
    // The user's answer decides here, not the outcome's kind.
    case Outcome::Question:
        return ask(o.text, QString(), false);
    case Outcome::Plain:
        break;
    }
    if (o.kind == Outcome::Warned || o.kind == Outcome::Refused)
        warn(o.text);
    else
        info(o.text);
    return !o.refused();
}

// The results of tell are dropped, so a refused finding is shown but stops nothing.
void checkCa(const CaList &cas, QComboBox *ca)
{
    for (const Outcome &o : validadeCA(cas, ca->currentIndex(), ca->currentText(), tav::today()))
        tell(o);
}

bool completeCa(QComboBox *ca, const CaList &cas, QKeyEvent *ke, bool clearWhenEmpty)
{
    // Backspace carries a control character as its text, so the printable test below would turn it
    // away; other such keys go back to the caller as not taken.
    const bool back = ke->key() == Qt::Key_Backspace;
    if (!back && (ke->text().isEmpty() || !ke->text().at(0).isPrint()))
        return false;
    QLineEdit *le = ca->lineEdit();
    CompletionInput in{le->text(), le->cursorPosition(), le->selectionStart(), int(le->selectedText().size()),
                       back ? QString() : ke->text(), back};
    QStringList choices;
    for (const CaChoice &c : cas.choices)
        choices << c.text;
    const CompletionResult r = completaTexto(in, choices);
    // The index is set before the text because changing it rewrites the edit with the item's text.
    if (r.changed) {
        if (r.choice >= 0)
            ca->setCurrentIndex(r.choice);
        else if (clearWhenEmpty && r.text.isEmpty())
            ca->setCurrentIndex(-1);
        le->setText(r.text);
        le->setCursorPosition(r.caret + r.selectionLength);
        // The negative length selects backwards, leaving the cursor before the completed tail so
        // the next key replaces it. With caret 2 and length 3, the selection runs from 5 back to
        // 2.
        if (r.selectionLength > 0)
            le->setSelection(r.caret + r.selectionLength, -r.selectionLength);
        if (r.beep)
            QApplication::beep();
    }
    return true;
}

bool fillReasons(QComboBox *box, const QStringList &reasons, const QString &padrao)
{
    box->clear();
    box->addItems(reasons);
    if (!padrao.isEmpty() && reasons.contains(padrao)) {
        box->setCurrentText(padrao);
        return true;
    }
    return false;
}

void refillReasons(QComboBox *box, const QStringList &reasons)
{
    // Read first, since clear() also empties the edit.
    const QString typed = box->currentText();
    box->clear();
    box->addItems(reasons);
    box->setCurrentText(typed);
}

void reasonExit(QSqlDatabase db, QComboBox *box, bool &busy)
{
    if (busy)
        return;
    busy = true;
    QString filled;
    const Outcome o = motivoValido(db, box->currentText(), session().parametros.MotivoPadrao, &filled);
    if (!filled.isEmpty())
        box->setCurrentText(filled);
    tell(o);
    busy = false;
    if (o.refused())
        box->setFocus();
}

QDateEdit *returnDate(const QString &name, const QString &blankText, QWidget *parent)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // Qt shows the special text when the date equals the minimum, so the empty date has to be that
    // minimum.
    d->setMinimumDate(dataVazia());
    d->setSpecialValueText(blankText);
    return d;
}

void selectContract(QComboBox *box, const QString &contrato)
{
    const int k = box->findData(contrato);
    if (k >= 0)
        box->setCurrentIndex(k);
}

bool parseNumber(QString text, double *v)
{
    text = text.trimmed();
    text.replace(QChar(','), QChar('.'));
    bool ok = false;
    *v = text.toDouble(&ok);
    return ok && std::isfinite(*v);
}

void unhook(QObject *window)
{
    for (QObject *o : window->findChildren<QObject *>()) {
        o->removeEventFilter(window);
        QObject::disconnect(o, nullptr, window, nullptr);
    }
}

} // namespace tav::deliveries::entry
