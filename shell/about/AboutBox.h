#pragma once
// TAboutBox, the about window of the "Sobre..." item: product, version, one button.
#include <QDialog>

namespace tav {
class WindowRegistry;

class AboutBox : public QDialog {
    Q_OBJECT
public:
    // version: the FileVersion shown; the program's own when empty.
    explicit AboutBox(QWidget *parent = nullptr, const QString &version = QString());
};

void registerAboutWindow(WindowRegistry &registry);

} // namespace tav
