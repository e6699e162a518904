#pragma once
// TForm54, the splash window of the program start.
#include <QWidget>

class QLabel;

namespace tav {

class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(QWidget *parent = nullptr);
    void setPanelText(const QString &text); // sPanel1, repainted at once
    QString panelText() const;

private:
    QLabel *m_panel;
};

} // namespace tav
