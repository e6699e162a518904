#pragma once
// Pieces the maintenance windows share: the title band, the small buttons beside a
// field, and the five attachment paths with their choose, clear and open buttons.
#include <QString>
#include <array>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tav::maintenance {

// The attachment paths come from the shared database and open on every workstation:
// only an existing regular file that is not executable may be opened. Empty when it
// may, else the message for the user.
QString attachmentRefusal(const QString &path);

QLabel *titleBand(const QString &text, QWidget *parent);
QPushButton *smallButton(const QString &caption, QWidget *parent, const char *objectName = nullptr);

// "Caminhos com imagens ou arquivos relacionados ao item": fills paths with the five
// read-only fields. canEdit says whether choosing or clearing applies now; changed
// runs after either. Opening refuses anything but an existing document.
QGroupBox *attachmentBox(QWidget *parent, std::array<QLineEdit *, 5> &paths, std::function<bool()> canEdit = {},
                         std::function<void()> changed = {});

} // namespace tav::maintenance
