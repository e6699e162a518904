#pragma once
// A window embedded in the main window's work panel fills the panel, and is never
// squeezed below what its contents need: the panel then grows past the visible area
// and the scroll area around it scrolls, instead of group boxes, memos and grids
// collapsing and fields sliding over each other.
class QWidget;

namespace tav::embedding {

// Puts w on panel as an embedded window (frameless child, filling the panel).
void embed(QWidget *panel, QWidget *w);
// The panel's minimum size: what its largest visible embedded window needs. Run when a
// window is embedded, shown, hidden or removed.
void fitPanel(QWidget *panel);
// Every embedded window of the panel takes the panel's whole area.
void fillPanel(QWidget *panel);

} // namespace tav::embedding
