#pragma once
// VerificaVencimentos and Timer2: the alert texts taken in turn, on the bar at the
// bottom of the main window and in a small notice window.
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace tav::alerts {
class AlertTable;

// A small frameless notice in the corner of the screen; the desktop's tray is
// missing on many desktops.
class AlertPopup : public QWidget {
    Q_OBJECT
public:
    explicit AlertPopup(QWidget *parent = nullptr);
    void showText(const QString &text);
    QString text() const;

private:
    QLabel *m_text;
    QTimer m_hide;
};

class AlertRotation : public QObject {
    Q_OBJECT
public:
    explicit AlertRotation(QObject *parent = nullptr);
    ~AlertRotation() override { delete m_popup; }

    // VerificaVencimentos: loads the lines of the table (in its current order) and
    // starts or stops the rotation. tempoAlerta in milliseconds.
    void verificaVencimentos(const AlertTable *table, bool rolaAlerta, bool alertaMSN, int tempoAlerta);
    // Timer2Timer
    void tick();

    const QStringList &lines() const { return m_lines; }
    int selected() const { return m_selected; }
    bool isRunning() const { return m_timer.isActive(); }
    QTimer &timer() { return m_timer; }
    AlertPopup *popup() const { return m_popup; }
    // The line of the table row shown in the bar and the notice.
    static QString line(const AlertTable &table, int row);

signals:
    void barVisibleChanged(bool visible);
    void barTextChanged(const QString &text);
    void popupShown(const QString &text);

private:
    QStringList m_lines;
    int m_selected = -1;
    bool m_rola = false;
    bool m_msn = false;
    QTimer m_timer;
    AlertPopup *m_popup = nullptr;
};

} // namespace tav::alerts
