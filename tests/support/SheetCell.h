#pragma once
// One cell of a written workbook as the file's own XML gives it (read with unzip, not
// with the program's reader): its type, the stored value and the number format of its
// style, so a test sees a time stored as a number shown hh:mm, not as text.
#include "platform/spreadsheet/Opener.h"

#include <QDir>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QXmlStreamReader>

namespace tav::test {

// Exports are kept in the test's folder, never opened.
struct KeepOpener final : sheet::Opener {
    KeepOpener() { sheet::Opener::install(this); }
    ~KeepOpener() override { sheet::Opener::install(nullptr); }
    bool openDefault(const QString &) override { return true; }
    bool openOffice(const QString &) override { return true; }
};

// The one workbook an export left in the folder; empty when none or several.
inline QString onlyWorkbook(const QString &folder)
{
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.xlsx")}, QDir::Files);
    return files.size() == 1 ? QDir(folder).filePath(files.first()) : QString();
}

struct SheetCell {
    bool present = false; // the sheet has a <c> with a value for the reference
    QString type;         // the t attribute: "s", "inlineStr", "" for a number...
    QString value;        // <v>; for "s" the shared string itself
    QString format;       // the style's format code; "General" for none
};

inline QByteArray zipPart(const QString &file, const QString &part)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, part});
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

// ref as "B8"; the first sheet unless told.
inline SheetCell sheetCell(const QString &file, const QString &ref, int sheet = 1)
{
    SheetCell cell;
    int style = 0;
    QXmlStreamReader r(zipPart(file, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)));
    bool inCell = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"c") {
            inCell = r.attributes().value(QStringLiteral("r")) == ref;
            if (inCell) {
                cell.type = r.attributes().value(QStringLiteral("t")).toString();
                style = r.attributes().value(QStringLiteral("s")).toInt();
            }
        } else if (inCell && r.isStartElement() && (r.name() == u"v" || r.name() == u"t")) {
            cell.value = r.readElementText();
            cell.present = true;
        } else if (inCell && r.isEndElement() && r.name() == u"c") {
            break;
        }
    }
    if (cell.type == u"s") {
        QStringList strings;
        QXmlStreamReader t(zipPart(file, QStringLiteral("xl/sharedStrings.xml")));
        while (!t.atEnd()) {
            t.readNext();
            if (t.isStartElement() && t.name() == u"si")
                strings << QString();
            else if (t.isStartElement() && t.name() == u"t" && !strings.isEmpty())
                strings.last() += t.readElementText();
        }
        cell.value = strings.value(cell.value.toInt());
    }
    // The style's numFmtId, then its code (custom codes from 164; 0 is General).
    QHash<int, QString> codes{{0, QStringLiteral("General")}};
    QList<int> xfs;
    QXmlStreamReader s(zipPart(file, QStringLiteral("xl/styles.xml")));
    bool inXfs = false;
    while (!s.atEnd()) {
        s.readNext();
        if (s.isStartElement() && s.name() == u"numFmt")
            codes.insert(s.attributes().value(QStringLiteral("numFmtId")).toInt(),
                         s.attributes().value(QStringLiteral("formatCode")).toString());
        else if (s.isStartElement() && s.name() == u"cellXfs")
            inXfs = true;
        else if (s.isEndElement() && s.name() == u"cellXfs")
            inXfs = false;
        else if (inXfs && s.isStartElement() && s.name() == u"xf")
            xfs << s.attributes().value(QStringLiteral("numFmtId")).toInt();
    }
    const int id = style < xfs.size() ? xfs.at(style) : 0;
    cell.format = codes.value(id, QStringLiteral("builtin %1").arg(id));
    return cell;
}

// Every cell of a sheet with a value, by reference ("B8"), in the file's order.
struct RefCell {
    QString ref;
    int row = 0, col = 0; // from 1
    SheetCell cell;
};
inline QVector<RefCell> sheetCells(const QString &file, int sheet = 1)
{
    QStringList strings;
    {
        QXmlStreamReader t(zipPart(file, QStringLiteral("xl/sharedStrings.xml")));
        while (!t.atEnd()) {
            t.readNext();
            if (t.isStartElement() && t.name() == u"si")
                strings << QString();
            else if (t.isStartElement() && t.name() == u"t" && !strings.isEmpty())
                strings.last() += t.readElementText();
        }
    }
    QHash<int, QString> codes{{0, QStringLiteral("General")}};
    QList<int> xfs;
    {
        QXmlStreamReader s(zipPart(file, QStringLiteral("xl/styles.xml")));
        bool inXfs = false;
        while (!s.atEnd()) {
            s.readNext();
            if (s.isStartElement() && s.name() == u"numFmt")
                codes.insert(s.attributes().value(QStringLiteral("numFmtId")).toInt(),
                             s.attributes().value(QStringLiteral("formatCode")).toString());
            else if (s.isStartElement() && s.name() == u"cellXfs")
                inXfs = true;
            else if (s.isEndElement() && s.name() == u"cellXfs")
                inXfs = false;
            else if (inXfs && s.isStartElement() && s.name() == u"xf")
                xfs << s.attributes().value(QStringLiteral("numFmtId")).toInt();
        }
    }
    QVector<RefCell> cells;
    QXmlStreamReader r(zipPart(file, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)));
    RefCell *open = nullptr;
    RefCell current;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"c") {
            current = RefCell();
            current.ref = r.attributes().value(QStringLiteral("r")).toString();
            current.cell.type = r.attributes().value(QStringLiteral("t")).toString();
            const int style = r.attributes().value(QStringLiteral("s")).toInt();
            const int id = style < xfs.size() ? xfs.at(style) : 0;
            current.cell.format = codes.value(id, QStringLiteral("builtin %1").arg(id));
            int i = 0;
            while (i < current.ref.size() && current.ref.at(i).isLetter()) {
                current.col = current.col * 26 + (current.ref.at(i).toUpper().unicode() - 'A' + 1);
                ++i;
            }
            current.row = current.ref.mid(i).toInt();
            open = &current;
        } else if (open && r.isStartElement() && (r.name() == u"v" || r.name() == u"t")) {
            current.cell.value = r.readElementText();
            current.cell.present = true;
        } else if (open && r.isEndElement() && r.name() == u"c") {
            if (current.cell.type == u"s")
                current.cell.value = strings.value(current.cell.value.toInt());
            if (current.cell.present)
                cells << current;
            open = nullptr;
        }
    }
    return cells;
}

} // namespace tav::test
