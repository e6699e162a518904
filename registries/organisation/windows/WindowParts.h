#pragma once
// Pieces the organisation windows share: the heading panel, a row of buttons, the
// refresh of the data module's datasets after a window changed their tables.
#include <QString>
#include <QStringList>

class QBoxLayout;
class QEvent;
class QLabel;
class QPushButton;
class QWidget;

namespace tav::orgwin {

QLabel *heading(const QString &text, QWidget *parent);
QPushButton *button(const QString &text, const char *name, QWidget *parent, QBoxLayout *row);
// The user left a field (Tab, Enter, a click elsewhere): a focus-out that is not the
// window losing focus to another window or to a drop-down or message box.
bool leftField(const QEvent *event);
// The shared datasets of these tables re-read what they show (those not being edited).
void refreshDatasets(const QStringList &tables);

} // namespace tav::orgwin
