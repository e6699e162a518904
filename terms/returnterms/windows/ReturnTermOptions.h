#pragma once
// What the two return-term windows (the issue and the reprint) choose alike: the six
// titles of the settings file, the term's type, and the ticket printers, which the
// daily term does not offer.
#include "terms/returnterms/core/ReturnTermKind.h"

#include <QHash>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class QWidget;

namespace tav::terms {

// The standard and theft titles of each kind; a blank one is written back with its default.
QHash<QString, QString> returnTermTitles(QString settingsPath);
QString returnTermTitle(const QHash<QString, QString> &titles, Kind kind, ReturnTermType type);

// "Tipo de termo": its three types in a group box, the first ticked.
QGroupBox *termTypeBox(QWidget *parent, const QStringList &names, QRadioButton *(&types)[3], QButtonGroup *group);
ReturnTermType termTypeOf(QRadioButton *const (&types)[3]);

// The return-term tool windows' frame: name, title, and their column opening with the
// bold banner.
QVBoxLayout *bannerFrame(QWidget *window, const QString &objectName, const QString &title, const QString &banner);
// A push button under its caption and object name.
QPushButton *namedButton(const QString &caption, const QString &objectName, QWidget *parent);
// The buttons in a row; Enter in the window's fields presses none of them.
QHBoxLayout *plainButtonRow(const QList<QPushButton *> &buttons);

// The 40-column and 58 mm printers, one or the other, on a panel the daily type hides.
QWidget *ticketPanel(QWidget *parent, const QString &objectName, QButtonGroup *types, QCheckBox **colunas40,
                     QCheckBox **termica);

} // namespace tav::terms
