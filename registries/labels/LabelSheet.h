#pragma once
// Sheets of labels and of asset tags as reports: a grid of `ColCount` columns on the
// paper of the geometry, filled row by row, each cell drawn to its design in pixels.
#include "platform/report/Report.h"
#include "registries/labels/AssetTags.h"
#include "registries/labels/LabelGeometry.h"
#include "registries/labels/LabelQueue.h"

namespace tav::labels {

// The geometry must pass printProblem().
report::Report labelSheet(const Geometry &g, const QVector<Label> &labels);
report::Report tagSheet(const Geometry &g, const QVector<Tag> &tags);

} // namespace tav::labels
