/*
 * Turns dotted version text into numbers and ranks two such texts. The comparisons go through
 * parseVersion, so one place decides what counts as a version, and text it rejects ranks below
 * text it accepts.
 */
#include "shell/update/VersionCompare.h"

#include <QStringList>

namespace tav::update {

std::optional<QList<quint64>> parseVersion(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QList<quint64> parts;
    for (const QString &p : t.split(QLatin1Char('.'))) {
        // Eighteen digits stay below the quint64 limit, so toULongLong cannot overflow. The empty
        // check refuses "9..1" and a trailing dot.
        if (p.isEmpty() || p.size() > 18)
            return std::nullopt;
        for (QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        parts << p.toULongLong();
    }
    if (parts.size() > 8)
        return std::nullopt;
    return parts;
}

int compareVersions(const QString &a, const QString &b)
{
    const auto pa = parseVersion(a);
    const auto pb = parseVersion(b);
    if (!pa || !pb)
        return pa ? 1 : (pb ? -1 : 0);
    const qsizetype n = std::max(pa->size(), pb->size());
    for (qsizetype i = 0; i < n; ++i) {
        const quint64 x = i < pa->size() ? pa->at(i) : 0;
        const quint64 y = i < pb->size() ? pb->at(i) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool isNewer(const QString &candidate, const QString &installed)
{
    return parseVersion(candidate).has_value() && compareVersions(candidate, installed) > 0;
}

} // namespace tav::update
