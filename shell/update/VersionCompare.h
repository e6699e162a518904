#pragma once
// Versions are dotted numbers compared part by part ("9.1.181.0" > "9.1.99.0");
// missing parts count as 0, so "9.1" equals "9.1.0.0".
#include <QList>
#include <QString>
#include <optional>

namespace tav::update {

// The parts of a dotted version, or nothing when the text is not one.
std::optional<QList<quint64>> parseVersion(const QString &text);

// -1, 0 or 1; both must be valid versions (an invalid one counts as the lowest).
int compareVersions(const QString &a, const QString &b);

// True when candidate is a valid version above installed; an installed version that is
// missing or unreadable is below every valid candidate.
bool isNewer(const QString &candidate, const QString &installed);

} // namespace tav::update
