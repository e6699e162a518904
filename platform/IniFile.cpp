/*
 * Holds an ini file as a list of lines, each kept as read, and edits it without disturbing the
 * rest. load() sorts the lines into sections, entries and others; lookups and changes then walk
 * that list, and text() writes an entry anew when it was changed. save() writes the whole text
 * and, once that succeeded, turns the changed entries into unchanged ones. The character set and
 * line end found by load() are used again by save().
 */
#include "platform/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace tav {

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

// Clears the lines first, so a second load drops unsaved changes, also when the file cannot be
// opened.
bool IniFile::load()
{
    m_lines.clear();
    m_modified = false;
    m_existed = false;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = f.readAll();
    m_existed = true;

    QString content;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString asUtf8 = utf8.decode(bytes);
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) { ascii = false; break; }
    // Only non-ASCII bytes can tell the sets apart: byte E9 alone is invalid UTF-8 and is read as
    // latin1 "é", while C3 A9 is read as UTF-8 "é".
    if (!ascii && !utf8.hasError()) {
        m_utf8 = true;
        content = asUtf8;
        if (content.startsWith(QChar(0xFEFF)))
            content.remove(0, 1);
    } else {
        m_utf8 = false;
        content = QString::fromLatin1(bytes);
    }
    m_eol = content.contains(QLatin1String("\r\n")) || !content.contains(QLatin1Char('\n'))
        ? QStringLiteral("\r\n") : QStringLiteral("\n");

    // A final line end leaves an empty last piece ("a=1\n" gives "a=1" and ""); kept, it would add
    // a blank line at each save.
    QStringList rows = content.split(QLatin1Char('\n'));
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    QString current;
    for (QString row : rows) {
        if (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        Line line;
        line.raw = row;
        const QString t = row.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.contains(QLatin1Char(']'))) {
            line.type = Line::Section;
            line.name = t.mid(1, t.indexOf(QLatin1Char(']')) - 1).trimmed();
            current = line.name;
        } else if (!t.isEmpty() && !t.startsWith(QLatin1Char(';'))
                   && t.contains(QLatin1Char('='))) {
            line.type = Line::Entry;
            // Split at the first =, so a value may itself contain one: "k = a=b" gives k and a=b.
            // The spacing survives in raw.
            const int eq = t.indexOf(QLatin1Char('='));
            line.name = t.left(eq).trimmed();
            line.value = t.mid(eq + 1).trimmed();
            line.section = current;
        }
        m_lines.push_back(std::move(line));
    }
    return true;
}

// The first match wins, so with a repeated key value(), setValue() and removeKey() all act on the
// earliest one.
int IniFile::findEntry(const QString &section, const QString &key) const
{
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const Line &l = m_lines[i];
        if (l.type == Line::Entry && l.section.compare(section, Qt::CaseInsensitive) == 0
            && l.name.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Blank lines and comments after the last entry do not move the end: for [A], x=1, a blank line,
// [B] it is 2, and a new key lands right under x=1.
int IniFile::sectionEnd(const QString &section) const
{
    int end = -1;
    bool inside = false;
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const Line &l = m_lines[i];
        if (l.type == Line::Section) {
            inside = l.name.compare(section, Qt::CaseInsensitive) == 0;
            if (inside)
                end = i + 1;
        } else if (inside && l.type == Line::Entry) {
            end = i + 1;
        }
    }
    return end;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return findEntry(section, key) >= 0;
}

QString IniFile::value(const QString &section, const QString &key,
                       const QString &defaultValue) const
{
    const int i = findEntry(section, key);
    return i < 0 ? defaultValue : m_lines[i].value;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    const int i = findEntry(section, key);
    if (i >= 0) {
        // An equal value changes nothing, so the file is not marked modified and the line keeps
        // its spacing.
        if (m_lines[i].value != value) {
            m_lines[i].value = value;
            m_lines[i].dirty = true;
            m_modified = true;
        }
        return;
    }
    Line entry;
    entry.type = Line::Entry;
    entry.name = key;
    entry.value = value;
    entry.section = section;
    entry.dirty = true;
    m_modified = true;
    const int end = sectionEnd(section);
    if (end >= 0) {
        m_lines.insert(m_lines.begin() + end, std::move(entry));
        return;
    }
    Line head;
    head.type = Line::Section;
    head.name = section;
    // text() writes a section from raw, so a new header needs it filled.
    head.raw = QLatin1Char('[') + section + QLatin1Char(']');
    m_lines.push_back(std::move(head));
    m_lines.push_back(std::move(entry));
}

void IniFile::removeKey(const QString &section, const QString &key)
{
    const int i = findEntry(section, key);
    if (i >= 0) {
        m_lines.erase(m_lines.begin() + i);
        m_modified = true;
    }
}

void IniFile::removeSection(const QString &section)
{
    bool inside = false;
    for (auto it = m_lines.begin(); it != m_lines.end();) {
        if (it->type == Line::Section)
            inside = it->name.compare(section, Qt::CaseInsensitive) == 0;
        if (inside) {
            it = m_lines.erase(it);
            m_modified = true;
        } else {
            ++it;
        }
    }
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Line &l : m_lines)
        if (l.type == Line::Section && !out.contains(l.name, Qt::CaseInsensitive))
            out << l.name;
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    for (const Line &l : m_lines)
        if (l.type == Line::Entry && l.section.compare(section, Qt::CaseInsensitive) == 0)
            out << l.name;
    return out;
}

QString IniFile::text() const
{
    QString out;
    for (const Line &l : m_lines) {
        if (l.type == Line::Entry && (l.dirty || l.raw.isEmpty()))
            out += l.name + QLatin1Char('=') + l.value;
        else
            out += l.raw;
        // Every line gets an end, so a file read without a final one gains it.
        out += m_eol;
    }
    return out;
}

bool IniFile::save(bool ownerOnly, QString *errorText)
{
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (errorText)
            *errorText = f.errorString();
        return false;
    }
    const QString t = text();
    const QByteArray bytes = m_utf8 ? t.toUtf8() : t.toLatin1();
    f.write(bytes);
    // Set before commit() so the file has them as it takes its final name.
    if (ownerOnly)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // commit() also fails if the write above did, and then the changed entries stay marked for
    // another try.
    if (!f.commit()) {
        if (errorText)
            *errorText = f.errorString();
        return false;
    }
    if (ownerOnly)
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_modified = false;
    for (Line &l : m_lines)
        if (l.type == Line::Entry && l.dirty) {
            l.raw = l.name + QLatin1Char('=') + l.value;
            l.dirty = false;
        }
    m_existed = true;
    return true;
}

} // namespace tav
