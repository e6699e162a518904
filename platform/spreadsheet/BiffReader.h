#pragma once
// Our own reader of .xls (BIFF8 inside a compound file), used where the library
// reports success and hands back no workbook: it does so for every workbook holding a
// cell with an empty text, which spreadsheet programs write freely. It gives the
// same cells as the library: texts, numbers, and dates by the cell's number format.
#include "platform/spreadsheet/WorkbookReader.h"

#include <QByteArray>
#include <QMap>

namespace tav::sheet {

class BiffWorkbook {
public:
    // Reads the whole file; false and *error when it is not a BIFF8 workbook.
    bool load(const QString &path, QString *error, qint64 maxBytes = 256ll * 1024 * 1024);
    QStringList sheetNames() const { return m_names; }
    // Number cells whose format pads with zeros come as ShownNumber.
    void setShownNumbers(bool on) { m_shownNumbers = on; }
    // Cells of one worksheet by row, columns from 0 (nulls where nothing is).
    bool readSheet(int index, QMap<int, CellRow> *rows, QString *error) const;

private:
    bool parseGlobals(QString *error);
    QVariant numberCell(int xf, double value) const;

    QByteArray m_stream; // the Workbook stream
    QStringList m_names;
    QVector<quint32> m_offsets; // sheet BOF positions in the stream
    QStringList m_strings;      // shared strings
    QVector<int> m_xfFormats;   // number format of each cell format
    QMap<int, QString> m_formats;
    bool m_1904 = false;
    bool m_shownNumbers = false;
};

} // namespace tav::sheet
