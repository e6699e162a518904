/*
 * Carries values between Qt input controls and dataset columns, choosing the treatment by the
 * control's class at run time. setWidgetText turns a stored value into what the control shows. On
 * the way back, widgetText takes the text out, readValue converts it to the column's type or
 * refuses it, and sameValue tells whether the result differs from what the record holds. The only
 * thing kept between calls is the label, stored as a property of the control itself.
 */
#include "registries/widgets/BoundFields.h"

#include "data/module/ColumnLimits.h"
#include "data/module/Dataset.h"
#include "platform/Days.h"
#include "shell/formats/FieldRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace tav::fields {

void decimalKeys(QLineEdit *e) { fieldrules::decimalKeys(e); }

QString widgetText(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    // An editable list gives what was typed. A fixed list gives the key behind its entry, or the
    // shown text where the entry has no key.
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->isEditable() ? c->currentText() : c->currentData().isValid() ? c->currentData().toString() : c->currentText();
    if (auto *m = qobject_cast<QPlainTextEdit *>(w))
        return m->toPlainText();
    if (auto *b = qobject_cast<QCheckBox *>(w))
        return yesNo(b->isChecked());
    return QString();
}

void setWidgetText(QWidget *w, const QVariant &v)
{
    // Doubles are shown with two decimals, so 12.5 reads "12.50". A null value becomes an empty
    // text, which clears the control.
    const QString s = v.typeId() == QMetaType::QDate ? shownDate(v.toDate())
                    : (v.typeId() == QMetaType::Double) ? QString::number(v.toDouble(), 'f', 2)
                                                        : v.toString();
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setText(s);
        e->setCursorPosition(0);
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        int i = c->findData(s);
        // The key is tried first; the shown text is the second choice, compared without regard to
        // case.
        if (i < 0)
            i = c->findText(s, Qt::MatchFixedString);
        if (c->isEditable()) {
            c->setEditText(s);
        } else {
            // A value the list does not offer is added as both text and key, so widgetText gives
            // it back unchanged and a save does not replace it.
            if (i < 0 && !s.isEmpty()) {
                c->addItem(s, s);
                i = c->count() - 1;
            }
            c->setCurrentIndex(i < 0 ? 0 : i);
        }
    } else if (auto *m = qobject_cast<QPlainTextEdit *>(w)) {
        m->setPlainText(s);
    } else if (auto *b = qobject_cast<QCheckBox *>(w)) {
        b->setChecked(s.trimmed().toUpper() == QLatin1String("S"));
    }
}

void setEditable(QWidget *w, bool on)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setReadOnly(!on);
    else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
        m->setReadOnly(!on);
    else
        w->setEnabled(on);
}

void setLabel(QWidget *w, const QString &label) { w->setProperty("fieldLabel", label); }

QString labelOf(QWidget *w)
{
    const QString l = w->property("fieldLabel").toString().trimmed();
    if (!l.isEmpty())
        return l;
    return w->objectName();
}

void limitToColumn(QWidget *w, const dm::Dataset &ds, const QString &column)
{
    auto *e = qobject_cast<QLineEdit *>(w);
    // An editable list is limited through its inner line edit; a control with no line edit is left
    // as it is.
    if (auto *c = qobject_cast<QComboBox *>(w); c && c->isEditable())
        e = c->lineEdit();
    if (e)
        fieldrules::limitToColumn(e, ds.database(), ds.tableName(), column);
}

bool readValue(const dm::Dataset &ds, const dm::FieldDef &f, QWidget *w, QVariant *value, QString *message)
{
    const QString text = widgetText(w);
    switch (f.type) {
    case dm::FieldType::Integer:
    case dm::FieldType::Float:
    case dm::FieldType::Money: {
        // A blank number ends up as a null value, not as 0, and sameValue keeps the two apart.
        const fieldrules::NumberRead n = fieldrules::readNumber(text, f.type != dm::FieldType::Integer);
        if (!n.ok) {
            *message = n.message;
            return false;
        }
        *value = n.empty ? QVariant()
               : f.type == dm::FieldType::Integer ? QVariant(qint64(n.value))
                                                   : QVariant(n.value);
        return true;
    }
    case dm::FieldType::Date: {
        const fieldrules::DateRead d = fieldrules::readDate(text);
        if (!d.ok) {
            *message = d.message;
            return false;
        }
        *value = d.date.isValid() ? QVariant(d.date) : QVariant(QMetaType(QMetaType::QDate));
        return true;
    }
    default:
        break;
    }
    // An empty answer means the text fits; otherwise it is the message for the clerk, given the
    // label to name the field.
    const QString refusal = dm::textRefusal(ds.database(), ds.tableName(), f.name, text, labelOf(w));
    if (!refusal.isEmpty()) {
        *message = refusal;
        return false;
    }
    *value = text;
    return true;
}

bool sameValue(const dm::FieldDef &f, const QVariant &cur, const QVariant &v)
{
    switch (f.type) {
    case dm::FieldType::Integer:
    case dm::FieldType::Float:
    case dm::FieldType::Money:
        // qFuzzyCompare scales its tolerance by the smaller number, which leaves none when one
        // side is 0; adding 1 to both sides restores it.
        return (cur.isNull() && v.isNull())
            || (!cur.isNull() && !v.isNull() && qFuzzyCompare(1 + cur.toDouble(), 1 + v.toDouble()));
    case dm::FieldType::Date:
        // An empty date shown blank and left blank keeps what the record holds.
        return cur.toDate() == v.toDate() || (isEmptyDate(cur.toDate()) && isEmptyDate(v.toDate()));
    default:
        // A null and an empty text are equal here, so a field left blank over a null column is no
        // change.
        return cur.toString() == v.toString();
    }
}

} // namespace tav::fields
