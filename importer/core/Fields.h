#pragma once
// The tables Dozireve imports and exports, as data: for each choice of the window the
// list of fields (caption, target column, how a cell becomes the column's value, the
// look-up it completes, and its column in the export). The window's list, the import,
// the template and the export all read these tables; nothing else names a column.
#include <QString>
#include <QStringList>
#include <QVector>

namespace tav::importer {

enum class Choice { Empregados, Ferramentas, Epis, Diversos, Fornecedores, Contratos, Patrimonio, Fotos };

enum class Rule {
    Key,          // the record's key (cut and padded by the table)
    UnitKind,     // "E", "F" or "I" chooses the unit table; other texts skip the row
    Always,       // the text, stored even when empty
    NotEmpty,     // the text, stored when not empty
    Date,         // day/month/year; empty or not a date leaves the column
    Whole,        // whole number; likewise
    Real,         // number with decimal ","; likewise
    Flag,         // "S" when the text is exactly "S", else "N"
    FirstChar,    // the first character of the text
    SupplierCode, // first 5 characters, padded to 5 ("00000" when empty)
    Picture,      // the text itself into the picture column, when not empty
    None,         // read, stored in the record nowhere
};

enum class ExportKind { Text, Whole, Real, LongText, Date, UltimoValor, Empty, UnitKind };

struct Field {
    QString caption;      // the list item ("*" opens a key field)
    QString column;       // target column; empty: none
    Rule rule = Rule::Always;
    int width = 0;        // characters the column holds (0: no limit)
    QString lookupTable;  // completed from this cell when checked
    QString lookupColumn;
    int lookupWidth = 0;
    QString exportName;   // column heading of the export
    ExportKind exportKind = ExportKind::Text;
    int exportWidth = 0;  // characters exported (0: no limit)
};

struct TableLayout {
    Choice choice = Choice::Empregados;
    QString title;            // the radio button's caption
    QString table;            // empty for the units (the kind letter chooses per row)
    QString kindWord;         // "Tipo" of a record listed as not inserted
    int keyCut = 0;           // characters of the key cell taken (0: all)
    int keyPad = 0;           // padded on the left with "0" to
    int keyWidth = 0;         // what the key column holds; longer keys refuse the row
    bool trimCells = false;   // every cell trimmed first
    int keyFields = 1;        // fields always checked at the top of the list
    int descriptionField = -1;// field giving "Descricao" of a listed record
    QVector<Field> fields;
    QVector<int> lookupOrder; // fields whose look-ups run, in this order
    char itemKind = 0;        // 'F', 'E', 'I' for the catalogues (last purchase)
};

// The table of a choice; the photo choice has an empty field list.
const TableLayout &tableLayout(Choice c);
// Captions of the list, in order.
QStringList captions(const TableLayout &layout);

// The unit tables by kind letter (exact, upper case); empty for any other text.
QString unitTable(const QString &kind);
// The prefix of a unit listed as not inserted: "EPI -", "FERRAMENTA -", "DIVERSOS -".
QString unitPrefix(const QString &kind);
inline const QStringList kUnitKinds{QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("I")};

} // namespace tav::importer
