#pragma once
// A small ini reader/writer that keeps a file as existing installations have it:
// section and key spelling, order, comments, CRLF line ends and the character set
// (latin1 unless the file is valid UTF-8 with non-ASCII text). Sections and keys
// are matched without regard to case, as the Windows profile routines did.
#include <QString>
#include <QStringList>
#include <vector>

namespace tav {

class IniFile {
public:
    explicit IniFile(QString path = QString());

    // Reads the file; false when it is missing or unreadable (the object is then empty
    // and can still be filled and saved).
    bool load();
    bool existed() const { return m_existed; }
    const QString &path() const { return m_path; }
    void setPath(const QString &p) { m_path = p; }

    bool contains(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key,
                  const QString &defaultValue = QString()) const;
    // Changes the value in place, or appends the key to its section (the section to the file).
    void setValue(const QString &section, const QString &key, const QString &value);
    void removeKey(const QString &section, const QString &key);
    // Removes the section's header and every line under it.
    void removeSection(const QString &section);

    QStringList sections() const;
    QStringList keys(const QString &section) const;

    bool isModified() const { return m_modified; }
    // Writes the whole file at once (a half-written file is never left behind).
    // ownerOnly: the file is made readable by its owner only (it holds a password).
    bool save(bool ownerOnly = false, QString *errorText = nullptr);

    // The file's text as it would be saved.
    QString text() const;

private:
    struct Line {
        enum Type { Other, Section, Entry } type = Other;
        QString raw;     // the line as read (Other, and unchanged entries)
        QString name;    // section name, or key
        QString value;   // entry value
        QString section; // section the entry belongs to
        bool dirty = false;
    };
    int findEntry(const QString &section, const QString &key) const;
    int sectionEnd(const QString &section) const; // index after the section's last entry, -1 if none

    QString m_path;
    std::vector<Line> m_lines;
    bool m_existed = false;
    bool m_utf8 = false;
    bool m_modified = false;
    QString m_eol = QStringLiteral("\r\n");
};

} // namespace tav
