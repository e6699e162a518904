/*
 * Independent text, file and number routines for the windows. The clean-up functions work on a
 * copy and replace character for character, so the length changes only where NormalizaMatricula
 * trims and pads. Asset numbers come from a width, given directly or read from the database, and
 * share one generator unless the caller passes its own.
 */
#include "shell/helpers/Helpers.h"

#include "data/Db.h"
#include "platform/Prompt.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QVariant>
#include <cmath>

namespace tav {

qint64 TamanhoArquivo(const QString &path)
{
    const QFileInfo fi(path);
    QDir dir = fi.dir();
    const QString pattern = fi.fileName();
    if (pattern.isEmpty())
        return -1;
    // Sorting by name settles which file counts as the first when a wildcard matches several.
    const QFileInfoList found = dir.entryInfoList({pattern}, QDir::Files, QDir::Name);
    for (const QFileInfo &f : found) {
        if (f.isFile() && !f.isHidden())
            return f.size();
    }
    return -1;
}

QString RemoveAcentos(const QString &text)
{
    // The two strings run in parallel: a character's position in from picks its replacement in to,
    // so both must keep the same length and order.
    static const QString from = QStringLiteral("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ&");
    static const QString to = QStringLiteral("aaeouaoaeioucuAAEOUAOAEIOUCUe");
    QString out = text;
    for (QChar &c : out) {
        const qsizetype i = from.indexOf(c);
        if (i >= 0)
            c = to.at(i);
    }
    return out;
}

QString RemoveCaracteresEspeciais(const QString &text, bool showMessage, bool *changed)
{
    static const QString special = QStringLiteral("~`!@#$%^&*()_+=|\\<>,.?/") + QChar(0xE6);
    QString out = text;
    bool any = false;
    for (QChar &c : out) {
        if (special.contains(c)) {
            c = QLatin1Char('0');
            any = true;
        }
    }
    if (changed)
        *changed = any;
    if (any && showMessage)
        info(QStringLiteral("Foram removidos oa caracteres especiais!"));
    return out;
}

QString NormalizaMatricula(const QString &typed, bool showMessage)
{
    // Trimming comes first so outer spaces do not count towards the 8: " 12.3 " becomes "1203",
    // then "00001203". Blank input gives "00000000", the value for no employee, and text longer
    // than 8 is not cut.
    return RemoveCaracteresEspeciais(typed.trimmed(), showMessage).rightJustified(8, QLatin1Char('0'));
}

QChar FiltraTeclaNumerica(QChar key, const QString &text, bool decimals)
{
    if (key == QLatin1Char('-'))
        return key;
    const bool backspace = key == QChar(8);
    const bool digit = key >= QLatin1Char('0') && key <= QLatin1Char('9');
    if (!decimals)
        return (backspace || digit) ? key : QChar();
    if (key == QLatin1Char('.'))
        key = kDecimalSeparator;
    if (backspace || digit)
        return key;
    // A second separator is swallowed: with "1.5" in the text, another "." returns the null
    // character.
    if (key == kDecimalSeparator && !text.contains(kDecimalSeparator))
        return key;
    return QChar();
}

namespace {
QRandomGenerator &assetGenerator()
{
    // Seeded once: reseeding from the clock at every call repeats numbers within a tick.
    static QRandomGenerator gen(QRandomGenerator::system()->generate());
    return gen;
}
} // namespace

QString GeraPatrimonioAleatorio(int width, QRandomGenerator *gen)
{
    // Keeps limit within quint64 (at most 10^18) and the bound passed to the generator above zero.
    if (width < 1 || width > 18)
        return QString();
    QRandomGenerator &g = gen ? *gen : assetGenerator();
    quint64 limit = 1;
    for (int i = 0; i < width; ++i)
        limit *= 10;
    // The upper bound is exclusive: width 2 gives limit 100 and draws 0 to 98, so 7 comes out as
    // "07".
    const quint64 r = g.bounded(limit - 1); // 10^N - 1 itself never comes
    return QString::number(r).rightJustified(width, QLatin1Char('0'));
}

QString GeraPatrimonioAleatorio(const QSqlDatabase &db)
{
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT pattamanho FROM numeros ORDER BY registro LIMIT 1")) || !q.next())
        return QString();
    bool ok = false;
    const int width = q.value(0).toInt(&ok);
    return ok ? GeraPatrimonioAleatorio(width) : QString();
}

} // namespace tav
