#include "registries/widgets/BoundFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace tav::fields {

void decimalKeys(QLineEdit *e)
{
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
        if (t.contains(QLatin1Char(','))) {
            const int pos = e->cursorPosition();
            QString fixed = t;
            fixed.replace(QLatin1Char(','), QLatin1Char('.'));
            e->setText(fixed);
            e->setCursorPosition(pos);
        }
    });
}

QString widgetText(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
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
    const QString s = v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd/MM/yyyy"))
                    : (v.typeId() == QMetaType::Double) ? QString::number(v.toDouble(), 'f', 2)
                                                        : v.toString();
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setText(s);
        e->setCursorPosition(0);
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        int i = c->findData(s);
        if (i < 0)
            i = c->findText(s, Qt::MatchFixedString);
        if (c->isEditable()) {
            c->setEditText(s);
        } else {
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

} // namespace tav::fields
