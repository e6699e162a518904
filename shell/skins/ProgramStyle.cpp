/*
 * Gives the whole application one proxy style and one event filter, which between them handle
 * password fields, disabled pictures and read-only text fields. installProgramLook puts both on
 * the QApplication once. From then on the filter passes text fields whose read-only state changed
 * to applyLook, which keeps the editable look in two dynamic properties of the widget until it is
 * needed again. compactTabs stands apart and touches only the tab bar it is given.
 */
#include "shell/skins/ProgramStyle.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QImage>
#include <QPixmap>
#include <QProxyStyle>
#include <QTabBar>
#include <QTextEdit>

namespace tav::skins {
namespace {

class ProgramStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        // With no delay a typed character is masked at once, where some platforms would show it
        // for a moment.
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    // A disabled picture is grey and faint, so a dark one-colour picture does not
    // look the same enabled and disabled.
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap &pixmap, const QStyleOption *option) const override
    {
        if (mode != QIcon::Disabled)
            return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
        // In this format the colour is not multiplied by the alpha, so the two can be changed
        // independently below.
        QImage im = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < im.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(im.scanLine(y));
            for (int x = 0; x < im.width(); ++x) {
                const QRgb c = line[x];
                // Squeezes the grey into the lighter half: black gives 128 and white 128 + 127 =
                // 255. The alpha drops to two fifths, so an opaque 255 becomes 102 and a
                // transparent pixel stays at 0.
                const int grey = 128 + qGray(c) / 2;
                line[x] = qRgba(grey, grey, grey, qAlpha(c) * 2 / 5);
            }
        }
        QPixmap out = QPixmap::fromImage(im);
        out.setDevicePixelRatio(pixmap.devicePixelRatio());
        return out;
    }
};

bool isReadOnly(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->isReadOnly();
    if (auto *e = qobject_cast<QPlainTextEdit *>(w))
        return e->isReadOnly();
    if (auto *e = qobject_cast<QTextEdit *>(w))
        return e->isReadOnly();
    return false;
}

void applyLook(QWidget *w)
{
    const bool ro = isReadOnly(w);
    const char *policyKey = "tavEditableFocus";
    const char *baseKey = "tavEditableBase";
    if (ro) {
        // Saved only on the first pass. A second call while the field is read-only would otherwise
        // record NoFocus and the window colour as its editable look.
        if (!w->property(policyKey).isValid()) {
            w->setProperty(policyKey, int(w->focusPolicy()));
            w->setProperty(baseKey, w->palette().color(QPalette::Base));
        }
        w->setFocusPolicy(Qt::NoFocus);
        if (w->hasFocus())
            w->clearFocus();
        QPalette p = w->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        w->setPalette(p);
    } else if (w->property(policyKey).isValid()) {
        w->setFocusPolicy(Qt::FocusPolicy(w->property(policyKey).toInt()));
        QPalette p = w->palette();
        p.setColor(QPalette::Base, w->property(baseKey).value<QColor>());
        w->setPalette(p);
        // Setting an invalid QVariant removes the property, so the next change to read-only saves
        // the current look afresh.
        w->setProperty(policyKey, QVariant());
        w->setProperty(baseKey, QVariant());
    }
    QWidget *pointer = w;
    // In a scroll area the viewport lies under the mouse, so the pointer shape must be set there.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
        pointer = area->viewport();
    pointer->setCursor(ro ? Qt::ArrowCursor : Qt::IBeamCursor);
    // A skin's [readOnly="true"] rules are matched again.
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

class ReadOnlyLook : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::ReadOnlyChange && o->isWidgetType()) {
            auto *w = static_cast<QWidget *>(o);
            if (qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w))
                applyLook(w);
        }
        // The event is passed on, not consumed, so the widget still handles it itself.
        return QObject::eventFilter(o, e);
    }
};

} // namespace

void compactTabs(QTabBar *bar)
{
    // The bar's own sheet wins over the skin's margin only; the skin keeps the rest
    // of the tab's look, and without a skin the tab keeps the style's.
    bar->setStyleSheet(QStringLiteral("QTabBar::tab { padding-left: 4px; padding-right: 4px; }"));
}

void installProgramLook()
{
    // Pictures made before the style changes keep their old disabled look.
    QPixmapCache::clear();
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    // skins::apply comes through here at every skin change; without this mark each one would add
    // another filter. With no QApplication yet nothing is marked, so a later call can still
    // install the look.
    if (!app || app->property("tavProgramLook").toBool())
        return;
    app->setProperty("tavProgramLook", true);
    // QApplication takes ownership of the style, and the filter belongs to app as its child.
    QApplication::setStyle(new ProgramStyle);
    app->installEventFilter(new ReadOnlyLook(app));
}

} // namespace tav::skins
