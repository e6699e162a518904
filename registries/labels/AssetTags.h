#pragma once
// The asset tags of numbered units: a list kept by the window only, ordered by the
// item's name, and the look-ups that fill it.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

namespace tav::labels {

enum class TagKind { Epi, Ferramenta, Diversos };

// The digits of text, in order ("PAT-0012/A" → "0012").
QString soNumeros(const QString &text);
// The name as a tag prints it: characters 1–20, 21–40 and 41–60.
QStringList tagNameLines(const QString &nome);

struct ItemLookup {
    bool found = false;
    QString code; // padded to 8
    QString name;
};
// An item of the kind by its code, padded with "0" to 8.
ItemLookup lookUpItem(QSqlDatabase db, TagKind kind, const QString &typed, QString *error = nullptr);
// What the window says when a typed code (look-up) or a picked one (search) is missing.
QString missingTypedMessage(TagKind kind);
QString missingPickedMessage(TagKind kind);
// The picker's kind: "E", "F" or "I".
QString pickerTipo(TagKind kind);

// The asset numbers of an item's units, in order; empty when the read fails.
QStringList assetNumbers(QSqlDatabase db, TagKind kind, const QString &codigo);

struct Tag {
    QString codigo, patrimonio, nome;
};

class TagList {
public:
    // copies tags per asset number; onlyDigits keeps the digits of each.
    void add(const QString &codigo, const QStringList &patrimonios, const QString &nome, int copies,
             bool onlyDigits);
    void removeAt(int index);
    void clear() { m_tags.clear(); }
    const QVector<Tag> &tags() const { return m_tags; } // by name; equal names in order of adding
    int size() const { return int(m_tags.size()); }

private:
    QVector<Tag> m_tags;
};

} // namespace tav::labels
