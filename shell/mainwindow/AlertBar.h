#pragma once
// sPanel1, the bar at the bottom of the main window: the bold caption "ATENÇÃO:"
// above CJVScrollLabel1, which scrolls the alert line from right to left without
// stopping while the bar is shown.
#include <QFrame>
#include <QTimer>

class QLabel;

namespace tav {

class ScrollLabel : public QWidget {
    Q_OBJECT
public:
    explicit ScrollLabel(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // A new text starts at the right edge; the same text keeps its place.
    void setText(const QString &text);
    void start();
    void stop();
    bool isScrolling() const { return m_frame.isActive(); }
    // The text's left edge, in pixels from the label's left (negative once it moves out).
    int offset() const { return m_offset; }
    // One step to the left; after the whole line has left, it comes in again from the right.
    void advance();
    QTimer *frameTimer() { return &m_frame; }
    static constexpr int kStepPixels = 2;
    static constexpr int kFrameMs = 40;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString m_text;
    int m_offset = 0;
    QTimer m_frame;
};

class AlertBar : public QFrame {
    Q_OBJECT
public:
    explicit AlertBar(QWidget *parent = nullptr);
    static constexpr int kHeight = 34;

    QLabel *caption() const { return m_caption; }
    ScrollLabel *scrollLabel() const { return m_scroll; }
    QString text() const;

public slots:
    void setText(const QString &text); // shows the line and keeps it scrolling

private:
    QLabel *m_caption;
    ScrollLabel *m_scroll;
};

} // namespace tav
