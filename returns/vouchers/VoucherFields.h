#pragma once
// The date fields of the voucher windows: "dd/mm/yyyy", an empty one reads "00/00/0000".
#include "shell/formats/Formats.h"

#include <QDate>
#include <QLineEdit>

namespace tav::vouchers {

inline QLineEdit *dateField(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setInputMask(QStringLiteral("99/99/9999;0"));
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    return e;
}
// Null when empty or not a date.
inline QDate dateOf(const QLineEdit *e) { return fmt::parseDate(e->displayText()); }
// An empty field: only zeros, blanks and separators.
inline bool dateBlank(const QLineEdit *e)
{
    for (QChar c : e->displayText())
        if (c.isDigit() && c != QLatin1Char('0'))
            return false;
    return true;
}
inline void setDate(QLineEdit *e, const QDate &d) { e->setText(d.isValid() ? fmt::date(d) : QString()); }

} // namespace tav::vouchers
