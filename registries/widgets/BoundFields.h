#pragma once
// The record windows' controls bound to dataset columns: reading a control's text as
// the column takes it ("S"/"N" for check boxes, the key of a look-up list), showing a
// value in it, opening or closing it with the window's lock.
#include <QString>
#include <QVariant>

class QLineEdit;
class QWidget;

namespace tav::fields {

inline QString yesNo(bool b) { return b ? QStringLiteral("S") : QStringLiteral("N"); }
// A typed "," becomes the decimal separator ".".
void decimalKeys(QLineEdit *e);
QString widgetText(QWidget *w);
void setWidgetText(QWidget *w, const QVariant &v);
// Edits and memos turn read-only; other controls are disabled.
void setEditable(QWidget *w, bool on);

} // namespace tav::fields
