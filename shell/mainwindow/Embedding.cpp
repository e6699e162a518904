/*
 * Marks each embedded window with a dynamic property, then walks the panel's direct children to
 * size the panel for the largest visible one and to stretch every marked one over it.
 */
#include "shell/mainwindow/Embedding.h"

#include <QVariant>
#include <QWidget>

namespace tav::embedding {
namespace {
bool isEmbedded(const QObject *o) { return o->isWidgetType() && o->property("tavEmbedded").toBool(); }
} // namespace

void embed(QWidget *panel, QWidget *w)
{
    w->setParent(panel, Qt::Widget | Qt::FramelessWindowHint);
    w->setProperty("tavEmbedded", true);
    // setParent leaves w hidden, so its own size counts only when fitPanel runs again after
    // show().
    fitPanel(panel);
    w->setGeometry(panel->rect());
}

void fitPanel(QWidget *panel)
{
    QSize need(0, 0);
    for (QObject *o : panel->children())
        if (isEmbedded(o) && !static_cast<QWidget *>(o)->isHidden())
            need = need.expandedTo(static_cast<QWidget *>(o)->minimumSizeHint());
    panel->setMinimumSize(need);
    fillPanel(panel);
}

void fillPanel(QWidget *panel)
{
    const QRect r = panel->rect();
    for (QObject *o : panel->children())
        if (isEmbedded(o))
            static_cast<QWidget *>(o)->setGeometry(r);
}

} // namespace tav::embedding
