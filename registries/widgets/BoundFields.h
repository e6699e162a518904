#pragma once
// The record windows' controls bound to dataset columns: reading a control's text as
// the column takes it ("S"/"N" for check boxes, the key of a look-up list), showing a
// value in it, opening or closing it with the window's lock.
#include <QString>
#include <QVariant>

class QLineEdit;
class QWidget;

namespace tav::dm {
class Dataset;
struct FieldDef;
} // namespace tav::dm

namespace tav::fields {

inline QString yesNo(bool b) { return b ? QStringLiteral("S") : QStringLiteral("N"); }
// A typed "," becomes the decimal separator ".".
void decimalKeys(QLineEdit *e);
QString widgetText(QWidget *w);
void setWidgetText(QWidget *w, const QVariant &v);
// Edits and memos turn read-only; other controls are disabled.
void setEditable(QWidget *w, bool on);

// The field's name as the clerk reads it (set with setLabel where the control is
// laid out); the column's name when none was set.
void setLabel(QWidget *w, const QString &label);
QString labelOf(QWidget *w);
// Every edit bound to a text column of ds takes that column's width as its limit,
// as the schema gives it (never a width typed per field).
void limitToColumn(QWidget *w, const dm::Dataset &ds, const QString &column);

// The value control w gives field f of ds, by the shared field rules: a date must be
// a real day, a number a number, a text must fit its column. False with *message
// (naming the field) when what was typed cannot be stored; *value is then untouched.
bool readValue(const dm::Dataset &ds, const dm::FieldDef &f, QWidget *w, QVariant *value, QString *message);
// Whether v is what the field already holds (no change to write).
bool sameValue(const dm::FieldDef &f, const QVariant &current, const QVariant &v);

} // namespace tav::fields
