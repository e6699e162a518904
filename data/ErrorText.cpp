/*
 * Turns a database error into the sentence a clerk reads. The error number selects a kind of
 * refusal, a regular expression takes the column out of the server's text, and the two are put
 * into a Portuguese sentence; an error of no listed kind comes back in the server's words. Each
 * sentence made is kept beside its server text in a short list, so withCaptions can recognise it
 * later and put a caption in place of the column name. Refusals also go to the log, which drops a
 * quick repeat. The log state and the list have separate mutexes.
 */
#include "data/ErrorText.h"

#include "data/Db.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

namespace tav::db {

namespace {

// Guards the three values below and stays locked through the write, so no other thread logs
// between a line and the file size noted after it.
QMutex g_logMutex;
QString g_lastLogged;
QElapsedTimer g_lastLoggedAt;
// Size of the file just after the last line; -1 matches no file, as a missing one reads as 0.
qint64 g_lastLogSize = -1;

enum class Refusal { None, Characters, TooLong, OutOfRange, Invalid };

// The number decides, except for 1366, where the opening words of server decide; server must
// therefore be the text of this same error.
Refusal refusalOf(const QSqlError &e, const QString &server)
{
    switch (errorCode(e)) {
    case 1406:
        return Refusal::TooLong;
    case 1366:
        // "Incorrect string value" is a character the column's set lacks; "Incorrect
        // integer value" and the like are a value of the wrong kind.
        return server.startsWith(QLatin1String("Incorrect string value"), Qt::CaseInsensitive) ? Refusal::Characters
                                                                                               : Refusal::Invalid;
    case 1264:
        return Refusal::OutOfRange;
    case 1292:
        return Refusal::Invalid;
    case 1267:
    case 1270:
    case 1271:
        return Refusal::Characters;
    default:
        return Refusal::None;
    }
}

QString columnIn(const QString &server)
{
    // "... for column 'Nome' at row 1" or "... for column `base`.`epi`.`Nome` at row 1";
    // the last "for column" (the value quoted before it may hold anything).
    static const QRegularExpression re(QStringLiteral("for column (\\S+)(?: at row \\d+)?\\s*$"));
    const auto m = re.match(server);
    if (!m.hasMatch())
        return QString();
    // `base`.`epi`.`Nome` is cut after its last dot and loses its backticks: Nome. The cut is made
    // only when there are backticks, so a dot inside 'a.b' stays.
    QString col = m.captured(1);
    if (col.contains(QLatin1Char('`')))
        col = col.section(QLatin1Char('.'), -1);
    col.remove(QLatin1Char('`')).remove(QLatin1Char('\''));
    return col;
}

QMutex g_wordedMutex;
QList<QPair<QString, QString>> g_worded; // worded text, server text; the newest last

// A sentence worded twice keeps only its newest server text. noteDetail runs with g_wordedMutex
// held, and that mutex is not recursive, so noteDetail must not lead back to noteWorded or
// serverBehind.
void noteWorded(const QString &text, const QString &server)
{
    QMutexLocker lock(&g_wordedMutex);
    g_worded.removeIf([&](const QPair<QString, QString> &w) { return w.first == text; });
    g_worded.append({text, server});
    // A ninth sentence pushes out the oldest; from then on withCaptions returns that one
    // unchanged.
    while (g_worded.size() > 8)
        g_worded.removeFirst();
    noteDetail(text, server);
}

QString serverBehind(const QString &text)
{
    QMutexLocker lock(&g_wordedMutex);
    for (qsizetype i = g_worded.size() - 1; i >= 0; --i)
        if (g_worded[i].first == text)
            return g_worded[i].second;
    return QString();
}

// withCaptions cuts sentences by the length of these two pieces, so they must stay letter for
// letter what worded writes.
const QString &lead() { static const QString s = QStringLiteral("O valor informado"); return s; }
const QString &ofField() { static const QString s = QStringLiteral(" para o campo "); return s; }

// Compares key by key because a hash look-up would respect case. A column without a caption is
// shown under its own name.
QString captionOf(const QString &column, const QHash<QString, QString> &captions)
{
    if (column.isEmpty())
        return captions.size() == 1 ? captions.cbegin().value() : QString();
    for (auto it = captions.cbegin(); it != captions.cend(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    return column;
}

QString worded(Refusal r, const QString &field)
{
    // The blank before "para" belongs to this piece, so a sentence without a field has no double
    // blank. TooLong with Nome gives "O valor informado para o campo Nome é maior do que o campo
    // comporta; nada foi gravado."
    const QString of = field.isEmpty() ? QString() : QStringLiteral(" para o campo ") + field;
    switch (r) {
    case Refusal::Characters:
        return QStringLiteral("O valor informado%1 tem caracteres que o banco de dados não aceita; nada foi gravado.").arg(of);
    case Refusal::TooLong:
        return QStringLiteral("O valor informado%1 é maior do que o campo comporta; nada foi gravado.").arg(of);
    case Refusal::OutOfRange:
        return QStringLiteral("O valor informado%1 está fora dos limites do campo; nada foi gravado.").arg(of);
    case Refusal::Invalid:
        return QStringLiteral("O valor informado%1 não é válido; nada foi gravado.").arg(of);
    case Refusal::None:
        break;
    }
    return QString();
}

} // namespace

// The driver's text is used when the server sent none, as when the failure arose on the client's
// side.
QString serverText(const QSqlError &e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    return t;
}

bool isValueRefusal(const QSqlError &e) { return refusalOf(e, serverText(e)) != Refusal::None; }

QString refusedColumn(const QSqlError &e) { return isValueRefusal(e) ? columnIn(serverText(e)) : QString(); }

QString errorText(const QSqlError &e) { return errorText(e, {}); }

QString errorText(const QSqlError &e, const QHash<QString, QString> &captions)
{
    const QString server = serverText(e);
    const Refusal r = refusalOf(e, server);
    // Other errors leave here, before the log and the list, so withCaptions later hands them back
    // untouched.
    if (r == Refusal::None)
        return server;
    const QString text = worded(r, captionOf(columnIn(server), captions));
    logServerText(server);
    noteWorded(text, server);
    return text;
}

// Works on the finished sentence. With Nome captioned "Nome completo", cutting the two fixed
// pieces leaves "Nome é maior...", the key is cut off, and the parts are joined again around the
// caption.
QString withCaptions(const QString &text, const QHash<QString, QString> &captions)
{
    const QString server = serverBehind(text);
    if (server.isEmpty() || captions.isEmpty())
        return text;
    QString rest = text.mid(lead().size());
    QString field;
    if (rest.startsWith(ofField())) {
        rest = rest.mid(ofField().size());
        for (auto it = captions.cbegin(); it != captions.cend() && field.isEmpty(); ++it)
            if (rest.startsWith(it.key() + QLatin1Char(' '), Qt::CaseInsensitive)) {
                // The key was matched with a blank after it, so Nome does not match a column
                // NomeCurto. The blank itself stays in rest and separates the caption from the
                // words after it.
                field = it.value();
                rest = rest.mid(it.key().size());
            }
    } else if (captions.size() == 1) {
        field = captions.cbegin().value();
    }
    if (field.isEmpty())
        return text;
    const QString again = lead() + ofField() + field + rest;
    // The new sentence needs its own entry, or the server text could not be found from the wording
    // the clerk now sees.
    noteWorded(again, server);
    return again;
}

bool appendLogLine(const QString &path, const QString &text, const QDateTime &at)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    QString line = at.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QLatin1Char(' ') + text;
    // A server text of several lines must stay one log line.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    f.write((line + QStringLiteral("\r\n")).toLatin1());
    return f.error() == QFileDevice::NoError;
}

// A repeat is dropped only within 2 seconds of the last written line and with the file size
// unchanged. Dropped repeats do not restart the timer: the same text at 0, 1.5 and 3 seconds is
// written, dropped, written. If the file was 500 bytes and is now 540, something else was logged
// and the text is written again.
void logServerText(const QString &text)
{
    if (text.isEmpty())
        return;
    QMutexLocker lock(&g_logMutex);
    const QString path = paths::dataFile(QStringLiteral("LogErro.txt"));
    // A dataset's refusal is worded, then reported with its server text: one line, when
    // nothing else reached the file between the two.
    if (text == g_lastLogged && g_lastLoggedAt.isValid() && g_lastLoggedAt.elapsed() < 2000
        && QFileInfo(path).size() == g_lastLogSize)
        return;
    appendLogLine(path, text, Clock::current().now());
    g_lastLogged = text;
    g_lastLoggedAt.start();
    g_lastLogSize = QFileInfo(path).size();
}

} // namespace tav::db
