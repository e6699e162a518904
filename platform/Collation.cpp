/*
 * Compares texts by derived keys: collate() builds both and compares them, so equal keys give 0.
 */
#include "platform/Collation.h"

namespace tav {

QString collationKey(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    bool ascii = true;
    for (qsizetype i = 0; i < n && ascii; ++i)
        ascii = text.at(i).unicode() < 0x80;
    if (ascii)
        return text.left(n).toLower();
    // Decomposition splits an accented letter into base and mark; dropping the marks turns
    // "Óculos" into "oculos" after case folding.
    const QString d = text.left(n).normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.toCaseFolded();
}

int collate(const QString &a, const QString &b)
{
    const int c = QString::compare(collationKey(a), collationKey(b));
    return c;
}

} // namespace tav
